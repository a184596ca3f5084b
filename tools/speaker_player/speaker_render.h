#pragma once
// The sound as the machine's audio takes it: stereo 16-bit at 44100 Hz,
// rendered a piece at a time, so that a long sound never lies in memory
// whole.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eight_bit_wave.h"

namespace speaker {

constexpr int kOutputRateHz = 44100;

// Resampled by linear interpolation; mono goes to both channels. Loudness in
// percent (0-100) scales the samples. The result lasts as long as the input.
class StereoRender {
public:
    StereoRender(EightBitWave& wave, int loudnessPercent);

    // Output frames in all.
    std::uint64_t frameCount() const { return outFrames_; }
    // The next output frames (interleaved), at most `maxFrames`; empty once
    // all were rendered. Valid until the next call.
    std::span<const std::int16_t> next(std::size_t maxFrames);

private:
    // The input frame that output frame `frame` starts in.
    std::uint64_t inputFrameOf(std::uint64_t frame) const;
    // Input sample of `frame` (kept in the window) on `channel`, centred on 0.
    double sample(std::uint64_t frame, std::size_t channel) const;
    // Makes the window hold the input frames `first` to `last`.
    void fillWindow(std::uint64_t first, std::uint64_t last);

    EightBitWave& wave_;
    std::uint64_t inFrames_;
    std::uint64_t outFrames_;
    std::uint64_t rateHz_;
    std::size_t channels_;
    double scale_;
    std::uint64_t nextFrame_ = 0;

    // Input frames from windowStart_ on, as read; grows by a piece at a time.
    std::uint64_t windowStart_ = 0;
    std::string window_;
    std::string piece_;
    std::vector<std::int16_t> out_;
};

}  // namespace speaker
