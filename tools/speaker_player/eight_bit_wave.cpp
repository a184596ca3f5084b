#include "eight_bit_wave.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace speaker {

namespace {

std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// Chunk ids are compared without regard to case, as the shell's own reader does.
bool idIs(const std::vector<std::uint8_t>& bytes, std::size_t at, const char* id) {
    for (std::size_t i = 0; i < 4; ++i)
        if (std::toupper(bytes[at + i]) != id[i]) return false;
    return true;
}

}  // namespace

std::optional<EightBitWave> readEightBitWave(const std::filesystem::path& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot open " + file.string();
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    problem = file.string() + " is not an 8-bit WAV file";
    if (bytes.size() < 12 || !idIs(bytes, 0, "RIFF") || !idIs(bytes, 8, "WAVE")) return std::nullopt;

    std::optional<EightBitWave> wave;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::size_t size = littleEndian(bytes, at + 4, 4);
        std::size_t body = at + 8;
        std::size_t available = std::min(size, bytes.size() - body);
        if (idIs(bytes, at, "FMT ")) {
            if (available < 16) return std::nullopt;
            unsigned formatTag = littleEndian(bytes, body, 2);
            unsigned channels = littleEndian(bytes, body + 2, 2);
            std::uint32_t rateHz = littleEndian(bytes, body + 4, 4);
            unsigned bits = littleEndian(bytes, body + 14, 2);
            if (formatTag != 1 || (channels != 1 && channels != 2) || bits != 8 || rateHz == 0 || rateHz > 1'000'000)
                return std::nullopt;
            wave = EightBitWave{static_cast<int>(channels), static_cast<int>(rateHz), {}};
        } else if (idIs(bytes, at, "DATA")) {
            if (!wave) return std::nullopt;
            // A data size beyond the end of the file (a truncated file) plays
            // what is there.
            wave->samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(body + available));
            wave->samples.resize(wave->frameCount() * static_cast<std::size_t>(wave->channels));
            problem.clear();
            return wave;
        }
        if (size > bytes.size()) break;
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace speaker
