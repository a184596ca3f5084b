#pragma once
// Writes 8-bit unsigned mono samples as a WAV file with the canonical
// 44-byte header (RIFF, a 16-byte format chunk, the data chunk).
#include <cstdint>
#include <filesystem>
#include <vector>

namespace sound {

bool writeMonoWave(const std::filesystem::path& file, const std::vector<std::uint8_t>& samples, int rateHz);

}  // namespace sound
