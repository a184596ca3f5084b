#pragma once
// The PC speaker: a square wave from the timer chip's channel 2, on or off.
// Tones are rendered at the machine time they sound and handed to the sound
// machine's audio outlet.
#include <cstdint>

#include "machine/audio_out.h"
#include "machine/machine_time.h"

namespace machine {

class PcSpeaker {
public:
    // The timer chip divides its clock by a 16-bit count, so the speaker's
    // pitch is 1193182 / count Hz.
    static std::uint16_t divisorFor(double frequencyHz);

    explicit PcSpeaker(AudioOut& out) : out_(out) {}
    // Sounds a square wave of the given pitch from `start` for `duration`.
    void tone(double frequencyHz, Nanoseconds start, Nanoseconds duration);

private:
    AudioOut& out_;
};

}  // namespace machine
