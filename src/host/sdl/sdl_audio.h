#pragma once
// The host's sound device: 44100 Hz stereo 16-bit. The program's thread
// places sound in a mixer and feeds what is due a little ahead into a fixed
// ring; the device's thread only takes from the ring, so it never allocates,
// frees or waits for a lock. Without a device everything here does nothing.
// A device with nothing to play is closed after a while, so that its thread
// does not wake an idle program, and opened again for the next sound.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/common/audio_mixer.h"
#include "host/common/audio_ring.h"
#include "machine/machine_time.h"

namespace host {

class SdlAudio {
public:
    // Opens the default device; on failure says so once on stderr (unless
    // `quiet`, which also keeps the audio libraries' own warnings off it) and
    // stays silent.
    explicit SdlAudio(bool quiet = false);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The device is open now (it rests while there is nothing to play).
    bool deviceOpen() const { return device_ != 0; }

    // The program's thread; `now` is the machine time of the call.
    void play(machine::Nanoseconds at, machine::Nanoseconds now, std::span<const std::int16_t> stereoFrames);
    // Moves the mixer's next frames into the ring, up to its fill target.
    // While the mixer holds more, returns how soon (in real time) the caller
    // must feed again; nothing when it holds no more or the device is paused.
    std::optional<machine::Nanoseconds> feed();
    // The loudness of what the device plays, 0 to 100; from the frames fed next.
    void setVolume(int percent);
    // A paused device plays nothing and keeps what it was given for later.
    void setPaused(bool paused);
    // Some placed sound has not yet been handed to the device.
    bool busy();
    // Real time the device's own buffer takes to play out.
    std::uint32_t bufferMilliseconds() const;
    // Closes the device once it has had nothing to play for a second; `now`
    // is the machine time of the call.
    void rest(machine::Nanoseconds now);

    // The device's thread: the next samples, silence where the ring ran dry.
    void fill(std::span<std::int16_t> samples);

private:
    // Opens the default device; says so the first time it cannot.
    bool openDevice();

    AudioMixer mixer_;  // the program's thread only
    AudioRing ring_;
    std::vector<std::int16_t> scratch_;
    const bool quiet_;
    std::uint32_t device_ = 0;  // SDL's device id
    int bufferFrames_ = 0;
    bool subsystemStarted_ = false;
    bool unavailable_ = false;
    bool reported_ = false;
    bool paused_ = false;
    std::optional<machine::Nanoseconds> quietSince_;
};

}  // namespace host
