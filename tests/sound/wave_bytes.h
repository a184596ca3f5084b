#pragma once
// WAV files built byte by byte for the sound tests, and the sox encoder for
// files made the way users make them.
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

inline std::string waveFile(const WaveFields& f, const std::string& samples) {
    std::string format = littleEndian(1, 2) + littleEndian(f.channels, 2) + littleEndian(f.sampleRate, 4) +
                         littleEndian(f.bytesPerSecond, 4) + littleEndian(f.channels * f.bitsPerSample / 8, 2) +
                         littleEndian(f.bitsPerSample, 2);
    // The body's extra bytes; a size too large to be real comes without them.
    if (f.formatSize > 16 && f.formatSize <= 0x10000) format += std::string(static_cast<std::size_t>(f.formatSize - 16), '\0');
    const std::string body = f.formType + f.formatId + littleEndian(f.formatSize, 4) + format + f.chunkBeforeData +
                             f.dataId + littleEndian(f.dataLength.value_or(static_cast<std::int32_t>(samples.size())), 4) +
                             samples;
    return f.riffId + littleEndian(static_cast<std::int64_t>(body.size()), 4) + body;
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
