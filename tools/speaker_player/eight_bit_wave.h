#pragma once
// 8-bit PCM WAV files (RIFF/WAVE, format 1, mono or stereo, any rate),
// whatever their name.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace speaker {

struct EightBitWave {
    int channels = 1;
    int rateHz = 0;
    std::vector<std::uint8_t> samples;  // unsigned, 128 is silence; channels interleaved

    std::size_t frameCount() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// The sound, or nothing with `problem` telling why.
std::optional<EightBitWave> readEightBitWave(const std::filesystem::path& file, std::string& problem);

}  // namespace speaker
