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

}  // namespace machine
