/*
 * Builds the whole WAV image, header and samples, in one string and writes it to disk in a single
 * call.
 */
#include "stereo_wave_file.h"

#include <fstream>
#include <string>

namespace speaker {

namespace {
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    // Lowest byte first, whatever the host's byte order: 44100 (AC44h) in 4 bytes becomes 44 AC 00
    // 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
}  // namespace

bool writeStereoWave(const std::filesystem::path& file, const std::vector<std::int16_t>& frames, int rateHz) {
    constexpr std::uint32_t kChannels = 2;
    constexpr std::uint32_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(frames.size() * kBytesPerSample);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own field and the tag before it, 8 of the 44 header bytes,
    // hence 36.
    putLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, kChannels, 2);
    putLittleEndian(out, static_cast<std::uint32_t>(rateHz), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(rateHz) * kChannels * kBytesPerSample, 4);
    putLittleEndian(out, kChannels * kBytesPerSample, 2);
    putLittleEndian(out, 16, 2);
    out += "data";
    putLittleEndian(out, dataBytes, 4);
    for (std::int16_t sample : frames) putLittleEndian(out, static_cast<std::uint16_t>(sample), 2);

    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    stream.close();
    // Checked after close, since buffered bytes may reach the disk only then and fail there.
    return static_cast<bool>(stream);
}

}  // namespace speaker
