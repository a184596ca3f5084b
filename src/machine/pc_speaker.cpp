/*
 * Renders a tone as a whole buffer of stereo samples and passes it on with its start time. The
 * pitch is first rounded to one the timer's divisor can give: 440 Hz becomes count 2712, about
 * 439.96 Hz.
 */
#include "machine/pc_speaker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace machine {

std::uint16_t PcSpeaker::divisorFor(double frequencyHz) {
    double count = std::round(kPitClockHz / frequencyHz);
    return static_cast<std::uint16_t>(std::clamp(count, 1.0, 65535.0));
}

void PcSpeaker::tone(double frequencyHz, Nanoseconds start, Nanoseconds duration) {
    if (frequencyHz <= 0 || duration == 0) return;
    const double pitchHz = kPitClockHz / divisorFor(frequencyHz);
    const auto frames = static_cast<std::size_t>(framesIn(duration));
    constexpr std::int16_t kLevel = 6000;
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // The phase comes from the frame index, not a running sum, so rounding errors do not build
        // up over a long tone.
        double phase = std::fmod(static_cast<double>(i) * pitchHz / kAudioRateHz, 1.0);
        std::int16_t v = phase < 0.5 ? kLevel : static_cast<std::int16_t>(-kLevel);
        samples[2 * i] = samples[2 * i + 1] = v;
    }
    out_.play(start, samples);
}

}  // namespace machine
