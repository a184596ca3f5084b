/*
 * Builds the whole WAV file in memory, then writes it in one go.
 */
#include "mono_wave_file.h"

#include <fstream>
#include <string>

namespace sound {

namespace {
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
}  // namespace

bool writeMonoWave(const std::filesystem::path& file, const std::vector<std::uint8_t>& samples, int rateHz) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size());
    std::string out;
    out += "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36. Five samples give 42 with the pad byte, though the data chunk still
    // states 5.
    putLittleEndian(out, 36 + dataBytes + (dataBytes & 1), 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, 1, 2);  // mono
    putLittleEndian(out, static_cast<std::uint32_t>(rateHz), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(rateHz), 4);  // one byte per sample
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 8, 2);
    out += "data";
    putLittleEndian(out, dataBytes, 4);
    out.append(samples.begin(), samples.end());
    if (dataBytes & 1) out.push_back('\x80');  // chunks end on an even offset

    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes the buffer, so a late write error still shows in the result.
    stream.close();
    return static_cast<bool>(stream);
}

}  // namespace sound
