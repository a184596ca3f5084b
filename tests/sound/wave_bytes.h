#pragma once
// WAV files for the sound tests, malformed as a test asks, and the sox
// encoder for files made the way users make them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>

#include "host/common/wave_io.h"

namespace test {

struct WaveFields {
    std::string riffId = "RIFF";
    std::string formType = "WAVE";
    std::string formatId = "fmt ";
    std::int32_t formatSize = 16;
    std::int16_t channels = 1;
    std::int32_t sampleRate = 11025;
    std::int32_t bytesPerSecond = 11025;
    std::int16_t bitsPerSample = 8;
    std::string chunkBeforeData;  // a whole chunk between the format and the data
    std::string dataId = "data";
    std::optional<std::int32_t> dataLength;  // the samples' size unless given
};

inline std::string littleEndian(std::int64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// The canonical file of the fields' format, with every field a test set
// differently written over it.
inline std::string waveFile(const WaveFields& f, const std::string& samples) {
    std::string file = host::encodeWave({f.channels, f.sampleRate, f.bitsPerSample}, samples);
    // Offsets of the canonical layout.
    file.replace(0, 4, f.riffId);
    file.replace(8, 4, f.formType);
    file.replace(12, 4, f.formatId);
    file.replace(16, 4, littleEndian(f.formatSize, 4));
    file.replace(28, 4, littleEndian(f.bytesPerSecond, 4));
    file.replace(36, 4, f.dataId);
    if (f.dataLength) file.replace(40, 4, littleEndian(*f.dataLength, 4));
    // The format's extra bytes; a size too large to be real comes without them.
    std::string extra;
    if (f.formatSize > 16 && f.formatSize <= 0x10000) extra.assign(static_cast<std::size_t>(f.formatSize - 16), '\0');
    file.insert(36, extra + f.chunkBeforeData);
    file.replace(4, 4, littleEndian(static_cast<std::int64_t>(file.size()) - 8, 4));
    return file;
}

// Unsigned 8-bit samples of a sine wave.
inline std::string sineSamples(double frequencyHz, int rateHz, double seconds, int channels = 1) {
    std::string out;
    const int frames = static_cast<int>(rateHz * seconds);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<char>(128 + std::lround(100 * std::sin(2 * std::numbers::pi * frequencyHz * i / rateHz))));
    return out;
}

inline bool haveSox() { return std::system("sox --version >/dev/null 2>&1") == 0; }

// A file sox makes from nothing: `format` gives the output's options, `effects` what it holds.
inline std::string soxFile(const std::filesystem::path& folder, const std::string& format, const std::string& effects) {
    const std::filesystem::path out = folder / "sox-output.wav";
    const std::string command = "sox -n " + format + " '" + out.string() + "' " + effects + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test
