/*
 * Turns 8-bit input frames into 16-bit stereo by stepping an output frame counter forward and
 * blending the two input frames around each position. Before mixing, next slides a window of raw
 * bytes over the input. Window and counter only move forward, so the sound is rendered once, in
 * order.
 */
#include "speaker_render.h"

#include <algorithm>

namespace speaker {

// At full loudness the scale is 256, which takes -128 to -32768 and 127 to 32512; at 50 percent it
// is 128.
StereoRender::StereoRender(EightBitWave& wave, int loudnessPercent)
    : wave_(wave), inFrames_(wave.frameCount()), rateHz_(static_cast<std::uint64_t>(wave.rateHz())),
      channels_(static_cast<std::size_t>(wave.channels())), scale_(256.0 * std::clamp(loudnessPercent, 0, 100) / 100.0) {
    // Half the rate is added to round to nearest: 3 frames at 8000 Hz give 136300 / 8000 = 17.
    outFrames_ = (inFrames_ * kOutputRateHz + rateHz_ / 2) / rateHz_;
}

std::uint64_t StereoRender::inputFrameOf(std::uint64_t frame) const { return frame * rateHz_ / kOutputRateHz; }

double StereoRender::sample(std::uint64_t frame, std::size_t channel) const {
    frame = std::min(frame, inFrames_ - 1);
    // A file cut short while it plays goes silent where it ends.
    if (frame < windowStart_) return 0.0;
    const std::size_t index = static_cast<std::size_t>(frame - windowStart_) * channels_ + std::min(channel, channels_ - 1);
    if (index >= window_.size()) return 0.0;
    return static_cast<double>(static_cast<std::uint8_t>(window_[index])) - 128.0;
}

void StereoRender::fillWindow(std::uint64_t first, std::uint64_t last) {
    const std::uint64_t held = window_.size() / channels_;
    // first never falls from call to call, so it is at least windowStart_ and the subtraction
    // cannot wrap.
    const std::uint64_t drop = std::min(first - windowStart_, held);
    window_.erase(0, static_cast<std::size_t>(drop) * channels_);
    windowStart_ += drop;
    while (windowStart_ + window_.size() / channels_ <= last) {
        const std::uint64_t missing = last + 1 - (windowStart_ + window_.size() / channels_);
        if (!wave_.read(static_cast<std::size_t>(missing), piece_)) break;
        window_ += piece_;
    }
}

std::span<const std::int16_t> StereoRender::next(std::size_t maxFrames) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(maxFrames, outFrames_ - nextFrame_));
    out_.resize(count * 2);
    // An input without frames also ends here, which keeps inFrames_ - 1 below from wrapping.
    if (count == 0) return {};
    fillWindow(inputFrameOf(nextFrame_), std::min(inputFrameOf(nextFrame_ + count - 1) + 1, inFrames_ - 1));
    for (std::size_t j = 0; j < count; ++j, ++nextFrame_) {
        // Position in input frames, as a whole part and a fraction.
        const std::uint64_t scaled = nextFrame_ * rateHz_;
        // At 22050 Hz output frame 3 gives 66150, so whole is 1 and fraction 0.5.
        const std::uint64_t whole = scaled / kOutputRateHz;
        const double fraction = static_cast<double>(scaled % kOutputRateHz) / kOutputRateHz;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const double value = sample(whole, channel) * (1 - fraction) + sample(whole + 1, channel) * fraction;
            out_[j * 2 + channel] = static_cast<std::int16_t>(std::clamp(value * scale_, -32768.0, 32767.0));
        }
    }
    return out_;
}

}  // namespace speaker
