#pragma once
// Writes 16-bit stereo frames as a WAV file with the canonical 44-byte header.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace speaker {

bool writeStereoWave(const std::filesystem::path& file, const std::vector<std::int16_t>& frames, int rateHz);

}  // namespace speaker
