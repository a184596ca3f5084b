#pragma once
// The host in a browser page: the picture on a canvas, the mouse and keys
// from the page's events, the sound through Web Audio, the clock the page's
// own. The program runs as one call that never returns to the page: the
// host gives the page its turn inside pump and the waits (at least every
// 16 ms while the shell is busy; while it waits, asleep as the FramePacer
// says, until the deadline, the next input, a picture or sound due).
// page.js is the page's half.
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/audio_mixer.h"
#include "host/common/frame_pacer.h"
#include "host/host.h"

namespace host::web {

class WebHost : public Host, private PacedPicture {
public:
    WebHost();
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void attach(machine::HostFront& front) override;
    Nanoseconds now() override;
    double timeOfDayAtStart() const override { return timeOfDayAtStart_; }
    void pump(InputDelivery delivery) override;
    void waitUntil(Nanoseconds deadline, InputDelivery delivery) override;
    void play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) override;
    bool showsWindow() const override { return true; }
    // The speaker player always writes its sound here: the page has no
    // other way to play it.
    std::string speakerCaptureFile() override { return "/tmp/tessarin-speaker.wav"; }
    void setTitleNotice(const std::string& notice) override;
    void programEnding(int exitStatus) override;

private:
    // The pacer's side of a wait.
    class WaitTurns;

    void takeEvents(InputDelivery delivery);
    // A changed picture or pointer, at most 60 times a second (FramePacer).
    bool framePending() override;
    void present() override;
    void feedAudio();
    // Gives the page its turn: events, painting, timers.
    void yieldToPage(double milliseconds);

    machine::HostFront* front_ = nullptr;
    double startMilliseconds_ = 0;
    double timeOfDayAtStart_ = 0;
    double lastYield_ = 0;
    FramePacer pacer_;
    std::uint64_t shownGeneration_ = ~std::uint64_t{0};
    bool pointerShown_ = false;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    std::vector<std::uint32_t> rgba_;  // the canvas's RGBA bytes, a word a pixel
    AudioMixer mixer_;
    std::vector<std::int16_t> audioPiece_;
    // Sound is being handed to the page piece after piece.
    bool streaming_ = false;
};

}  // namespace host::web
