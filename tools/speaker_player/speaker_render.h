#pragma once
// The sound as the machine's audio takes it: stereo 16-bit at 44100 Hz.
#include <cstdint>
#include <vector>

#include "eight_bit_wave.h"

namespace speaker {

constexpr int kOutputRateHz = 44100;

// Resampled by linear interpolation; mono goes to both channels. Loudness in
// percent (0-100) scales the samples. The result lasts as long as the input.
std::vector<std::int16_t> renderStereo(const EightBitWave& wave, int loudnessPercent);

}  // namespace speaker
