#include "host/common/eight_bit_sound.h"

namespace host {

std::string eightBitSoundProblem(const WaveFileReader& reader) {
    const WaveFormat& format = reader.format();
    if (!reader.isOpen() || (format.channels != 1 && format.channels != 2) || format.bitsPerSample != 8)
        return "is not an 8-bit WAV file";
    // A rate outside them is refused rather than stretched to hours of sound.
    if (format.rateHz < kLowestEightBitRateHz || format.rateHz > kHighestEightBitRateHz)
        return "has a sample rate of " + std::to_string(format.rateHz) + " Hz; " +
               std::to_string(kLowestEightBitRateHz) + " to " + std::to_string(kHighestEightBitRateHz) +
               " Hz can be played";
    return {};
}

}  // namespace host
