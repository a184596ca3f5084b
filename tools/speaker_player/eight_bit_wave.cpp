#include "eight_bit_wave.h"

namespace speaker {

std::unique_ptr<EightBitWave> EightBitWave::open(const std::filesystem::path& file, std::string& problem) {
    std::unique_ptr<EightBitWave> wave(new EightBitWave(file));
    const host::WaveFormat& format = wave->reader_.format();
    if (!wave->reader_.isOpen() || (format.channels != 1 && format.channels != 2) || format.bitsPerSample != 8) {
        problem = file.string() + " is not an 8-bit WAV file";
        return nullptr;
    }
    if (format.rateHz < kLowestRateHz || format.rateHz > kHighestRateHz) {
        problem = file.string() + " has a sample rate of " + std::to_string(format.rateHz) + " Hz; " +
                  std::to_string(kLowestRateHz) + " to " + std::to_string(kHighestRateHz) + " Hz can be played";
        return nullptr;
    }
    problem.clear();
    return wave;
}

}  // namespace speaker
