#pragma once
// The host without a window: input comes from a script, time from a virtual
// clock that moves only while the shell waits (and by 1 us for each pump, so
// a loop that never waits still moves on), screenshots are PNG files and all
// sound is captured into one WAV file, written as machine time passes. The
// same script and the same drive give byte-identical files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/audio_mixer.h"
#include "host/system/end_signals.h"
#include "host/common/wave_io.h"
#include "host/headless/script.h"
#include "host/host.h"

namespace host {

struct HeadlessOptions {
    double clockStartSeconds = 12 * 3600.0;  // time of day at machine time 0
    Script script;
    std::string audioOut;         // WAV of everything played; none when empty (opened by attach)
    std::string finalScreenshot;  // PNG of the screen at the end; none when empty
    int volume = 100;             // percent, the loudness of the capture
    bool verbose = false;         // each change of the title said on standard error
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(HeadlessOptions options);
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Throws HostFailure when the audio capture cannot be made.
    void attach(machine::HostFront& front) override;
    Nanoseconds now() override { return now_; }
    double timeOfDayAtStart() const override { return options_.clockStartSeconds; }
    void pump(InputDelivery delivery) override;
    void waitUntil(Nanoseconds deadline, InputDelivery delivery) override;
    void play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) override;
    std::string speakerCaptureFile() override;
    void programEnding(int exitStatus) override;
    void setTitleNotice(const std::string& notice) override;
    const std::string& titleNotice() const { return titleNotice_; }
    void setProgramRunning(const std::string& name) override;
    // The title a window would have now (host/common/shell_title.h).
    std::string title() const;
    Nanoseconds timeLeftForPrograms() const override;

    // True once a screenshot or the audio file could not be written (each
    // failure is also reported on standard error).
    bool outputFailed() const { return outputFailed_; }

private:
    // A signal that ends the program ends the run, as a closed window would.
    void noticeEndSignal();
    void runDueActions();
    bool keyFindsRoom(const ScriptAction& action);
    void takeWaits();
    void perform(const ScriptAction& action);
    void endScript();
    void takeScreenshot(const std::string& file, PointerInScreenshot pointer);
    // Writes the capture up to `frame` (exclusive) to its file.
    void writeAudioUpTo(std::uint64_t frame);
    // Writes what no source can add to any more: all but the last second.
    void writeFinishedAudio();
    void closeAudio();
    std::filesystem::path outputPath(const std::string& file) const;

    HeadlessOptions options_;
    EndSignals endSignals_;
    machine::HostFront* front_ = nullptr;
    Nanoseconds now_ = 0;

    std::size_t nextAction_ = 0;
    // When the next action (or, after the last one, the end of the script) is due.
    Nanoseconds nextDue_ = 0;
    bool scriptEnded_ = false;
    // Since when the next key has found the keyboard buffer full.
    std::optional<Nanoseconds> keyWaitingSince_;

    // Everything played, on the frames of machine time, until it is written.
    AudioMixer capture_;
    std::unique_ptr<WaveFileWriter> audioFile_;
    std::vector<std::int16_t> audioPiece_;

    std::filesystem::path workingFolder_;
    std::filesystem::path privateFolder_;
    bool ended_ = false;
    bool outputFailed_ = false;
    // Says the title with --verbose when it changed.
    void titleChanged();

    std::string titleNotice_;
    std::string runningProgram_;
    std::string saidTitle_;
};

}  // namespace host
