#pragma once
// Where the machine's sound goes: the host's audio device, or a capture.
// Frames are interleaved stereo 16-bit at kAudioRateHz; `at` places the first
// frame on the machine clock, so sources that overlap in time are mixed.
#include <cstdint>
#include <span>

#include "machine/machine_time.h"

namespace machine {

class AudioOut {
public:
    virtual ~AudioOut() = default;
    virtual void play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) = 0;
};

// The machine's one way out for sound. Every source (the speaker, the card,
// a speaker capture played back) plays into it; the host attaches where it
// goes through the machine's front, and until then the sound goes nowhere.
class AudioOutlet final : public AudioOut {
public:
    void attach(AudioOut* out) { out_ = out; }
    void play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) override {
        if (out_) out_->play(at, stereoFrames);
    }

private:
    AudioOut* out_ = nullptr;
};

}  // namespace machine
