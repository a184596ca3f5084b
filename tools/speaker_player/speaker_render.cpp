#include "speaker_render.h"

#include <algorithm>

namespace speaker {

std::vector<std::int16_t> renderStereo(const EightBitWave& wave, int loudnessPercent) {
    const std::size_t inFrames = wave.frameCount();
    const auto rateHz = static_cast<std::uint64_t>(wave.rateHz);
    const std::size_t outFrames =
        static_cast<std::size_t>((static_cast<std::uint64_t>(inFrames) * kOutputRateHz + rateHz / 2) / rateHz);
    const double scale = 256.0 * std::clamp(loudnessPercent, 0, 100) / 100.0;
    const auto channels = static_cast<std::size_t>(wave.channels);

    auto sample = [&](std::size_t frame, std::size_t channel) {
        frame = std::min(frame, inFrames - 1);
        return static_cast<double>(wave.samples[frame * channels + std::min(channel, channels - 1)]) - 128.0;
    };

    std::vector<std::int16_t> out(outFrames * 2);
    for (std::size_t j = 0; j < outFrames; ++j) {
        // Position in input frames, as a whole part and a fraction.
        std::uint64_t scaled = static_cast<std::uint64_t>(j) * rateHz;
        std::size_t whole = static_cast<std::size_t>(scaled / kOutputRateHz);
        double fraction = static_cast<double>(scaled % kOutputRateHz) / kOutputRateHz;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            double value = sample(whole, channel) * (1 - fraction) + sample(whole + 1, channel) * fraction;
            out[j * 2 + channel] = static_cast<std::int16_t>(std::clamp(value * scale, -32768.0, 32767.0));
        }
    }
    return out;
}

}  // namespace speaker
