/*
 * Synthesises short tunes from decaying sine partials. makeTune finds the tune by its exact name,
 * and render mixes its notes, which overlap because each rings on while later ones start. The
 * loudest point is known only after the whole mix, so scaling to 8 bits needs a second pass.
 */
#include "chime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sound {

namespace {

constexpr double kAttackSeconds = 0.012;
constexpr double kFadeOutSeconds = 0.12;
constexpr double kPeak = 0.85;

// Partials of a small bell: the fundamental, the octave and a touch of the twelfth.
constexpr std::array<double, 3> kPartialGains = {1.0, 0.28, 0.08};

struct Tune {
    const char* name;
    std::vector<double> notesHz;
    double noteSpacingSeconds;
    double decaySeconds;      // time for a note to fall to 1/e
    std::size_t sampleCount;  // even, so that no pad byte follows the data chunk
};

const std::vector<Tune>& tunes() {
    static const std::vector<Tune> all = {
        {"start", {523.25, 659.26, 783.99, 1046.50}, 0.17, 0.32, 33076},
        {"quit", {1046.50, 783.99, 659.26, 523.25}, 0.17, 0.32, 33076},
        {"dingdong", {659.26, 523.25}, 0.45, 0.45, 39690},
        {"fanfare", {392.00, 523.25, 659.26, 783.99}, 0.11, 0.40, 35280},
    };
    return all;
}

// One note's value t seconds after it starts, zero before that. The half-cosine attack climbs
// smoothly from 0 to 1, reaching 0.5 after 6 ms, so the note starts without a click, while the
// exponential decay already runs from t = 0.
double noteAt(double frequencyHz, double decaySeconds, double t) {
    if (t < 0) return 0;
    double attack = t < kAttackSeconds ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / kAttackSeconds) : 1.0;
    double envelope = attack * std::exp(-t / decaySeconds);
    double value = 0;
    for (std::size_t k = 0; k < kPartialGains.size(); ++k)
        value += kPartialGains[k] * std::sin(2 * std::numbers::pi * frequencyHz * static_cast<double>(k + 1) * t);
    return envelope * value;
}

std::vector<std::uint8_t> render(const Tune& tune) {
    std::vector<double> mix(tune.sampleCount);
    const double lengthSeconds = static_cast<double>(tune.sampleCount) / kChimeRateHz;
    for (std::size_t i = 0; i < tune.sampleCount; ++i) {
        double t = static_cast<double>(i) / kChimeRateHz;
        double value = 0;
        for (std::size_t n = 0; n < tune.notesHz.size(); ++n)
            value += noteAt(tune.notesHz[n], tune.decaySeconds, t - tune.noteSpacingSeconds * static_cast<double>(n));
        // Notes may still ring when the samples run out; the linear fade over the last 0.12 s
        // brings them almost to zero, avoiding a click at the end.
        double untilEnd = lengthSeconds - t;
        if (untilEnd < kFadeOutSeconds) value *= untilEnd / kFadeOutSeconds;
        mix[i] = value;
    }
    double loudest = 0;
    for (double value : mix) loudest = std::max(loudest, std::abs(value));
    // The loudest sample becomes 0.85 of full scale, 108 steps from the middle: 236 or 20. A
    // silent mix gets gain 0 instead of a division by zero, and so stays at 128.
    const double gain = loudest > 0 ? kPeak / loudest : 0;

    std::vector<std::uint8_t> samples(tune.sampleCount);
    for (std::size_t i = 0; i < tune.sampleCount; ++i) {
        long level = 128 + std::lround(127 * gain * mix[i]);
        samples[i] = static_cast<std::uint8_t>(std::clamp(level, 0L, 255L));
    }
    return samples;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> makeTune(const std::string& name) {
    for (const Tune& tune : tunes())
        if (name == tune.name) return render(tune);
    return std::nullopt;
}

}  // namespace sound
