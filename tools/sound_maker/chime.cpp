#include "chime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sound {

namespace {

// An even count: 1.5 s, and no pad byte after the data chunk.
constexpr std::size_t kSampleCount = 33076;
constexpr double kNoteSpacingSeconds = 0.17;
constexpr double kAttackSeconds = 0.012;
constexpr double kDecaySeconds = 0.32;  // time for a note to fall to 1/e
constexpr double kFadeOutSeconds = 0.12;
constexpr double kPeak = 0.85;

// C major arpeggio, C5 to C6.
constexpr std::array<double, 4> kRisingHz = {523.25, 659.26, 783.99, 1046.50};
// Partials of a small bell: the fundamental, the octave and a touch of the twelfth.
constexpr std::array<double, 3> kPartialGains = {1.0, 0.28, 0.08};

double noteAt(double frequencyHz, double t) {
    if (t < 0) return 0;
    double attack = t < kAttackSeconds ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / kAttackSeconds) : 1.0;
    double envelope = attack * std::exp(-t / kDecaySeconds);
    double value = 0;
    for (std::size_t k = 0; k < kPartialGains.size(); ++k)
        value += kPartialGains[k] * std::sin(2 * std::numbers::pi * frequencyHz * static_cast<double>(k + 1) * t);
    return envelope * value;
}

}  // namespace

std::vector<std::uint8_t> makeChime(ChimeDirection direction) {
    std::array<double, 4> notes = kRisingHz;
    if (direction == ChimeDirection::Falling) std::reverse(notes.begin(), notes.end());

    std::vector<double> mix(kSampleCount);
    const double lengthSeconds = static_cast<double>(kSampleCount) / kChimeRateHz;
    for (std::size_t i = 0; i < kSampleCount; ++i) {
        double t = static_cast<double>(i) / kChimeRateHz;
        double value = 0;
        for (std::size_t n = 0; n < notes.size(); ++n) value += noteAt(notes[n], t - kNoteSpacingSeconds * static_cast<double>(n));
        double untilEnd = lengthSeconds - t;
        if (untilEnd < kFadeOutSeconds) value *= untilEnd / kFadeOutSeconds;
        mix[i] = value;
    }
    double loudest = 0;
    for (double value : mix) loudest = std::max(loudest, std::abs(value));
    const double gain = loudest > 0 ? kPeak / loudest : 0;

    std::vector<std::uint8_t> samples(kSampleCount);
    for (std::size_t i = 0; i < kSampleCount; ++i) {
        long level = 128 + std::lround(127 * gain * mix[i]);
        samples[i] = static_cast<std::uint8_t>(std::clamp(level, 0L, 255L));
    }
    return samples;
}

}  // namespace sound
