#include "host/common/wave_io.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace host {

namespace {

constexpr std::uint32_t kFormatChunkBytes = 16;
constexpr std::uint32_t kPcmFormat = 1;
constexpr std::uint32_t kRiffSizeOffset = 4;
constexpr std::uint32_t kDataSizeOffset = 40;

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string littleEndian32(std::uint32_t value) {
    std::string out;
    putLittleEndian(out, value, 4);
    return out;
}

std::uint32_t readLittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

// Replaces `bytes` with the samples, low byte first; a capture's worth of
// samples goes through here, so it stores rather than appends.
void storeLittleEndianSamples(std::span<const std::int16_t> samples, std::string& bytes) {
    bytes.resize(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto sample = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<char>(sample & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(sample >> 8);
    }
}

bool idIs(std::string_view bytes, std::size_t at, std::string_view id) {
    for (std::size_t i = 0; i < id.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(bytes[at + i])) != id[i]) return false;
    return true;
}

// The RIFF size of a file with `dataBytes` of samples: what follows the
// size field, the pad byte included.
std::uint32_t riffSize(std::uint64_t dataBytes) {
    return static_cast<std::uint32_t>(kWaveHeaderBytes - 8 + dataBytes + (dataBytes & 1));
}

}  // namespace

std::string waveHeader(const WaveFormat& format, std::uint32_t dataBytes) {
    const auto channels = static_cast<std::uint32_t>(format.channels);
    const auto rateHz = static_cast<std::uint32_t>(format.rateHz);
    const auto bits = static_cast<std::uint32_t>(format.bitsPerSample);
    const auto bytesPerFrame = static_cast<std::uint32_t>(format.bytesPerFrame());
    std::string header = "RIFF";
    putLittleEndian(header, riffSize(dataBytes), 4);
    header += "WAVEfmt ";
    putLittleEndian(header, kFormatChunkBytes, 4);
    putLittleEndian(header, kPcmFormat, 2);
    putLittleEndian(header, channels, 2);
    putLittleEndian(header, rateHz, 4);
    putLittleEndian(header, rateHz * bytesPerFrame, 4);
    putLittleEndian(header, bytesPerFrame, 2);
    putLittleEndian(header, bits, 2);
    header += "data";
    putLittleEndian(header, dataBytes, 4);
    return header;
}

std::string encodeWave(const WaveFormat& format, std::string_view dataBytes) {
    std::string file = waveHeader(format, static_cast<std::uint32_t>(dataBytes.size()));
    file.reserve(file.size() + dataBytes.size() + 1);
    file += dataBytes;
    // Chunks start on even offsets.
    if (dataBytes.size() & 1) file.push_back('\0');
    return file;
}

std::string littleEndianSamples(std::span<const std::int16_t> samples) {
    std::string bytes;
    storeLittleEndianSamples(samples, bytes);
    return bytes;
}

bool writeWaveFile(const std::filesystem::path& path, const WaveFormat& format, std::string_view dataBytes) {
    const std::string file = encodeWave(format, dataBytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    out.close();
    return !out.fail();
}

WaveFileWriter::WaveFileWriter(const std::filesystem::path& path, const WaveFormat& format)
    : format_(format), out_(path, std::ios::binary | std::ios::trunc) {
    const std::string header = waveHeader(format_, 0);
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
}

void WaveFileWriter::append(std::span<const std::int16_t> samples) {
    storeLittleEndianSamples(samples, buffer_);
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    dataBytes_ += buffer_.size();
}

bool WaveFileWriter::close() {
    if (!out_.is_open()) return false;
    if (dataBytes_ & 1) out_.put('\0');
    out_.seekp(kRiffSizeOffset);
    const std::string riff = littleEndian32(riffSize(dataBytes_));
    out_.write(riff.data(), 4);
    out_.seekp(kDataSizeOffset);
    const std::string data = littleEndian32(static_cast<std::uint32_t>(dataBytes_));
    out_.write(data.data(), 4);
    out_.close();
    return !out_.fail();
}

std::vector<std::int16_t> WaveSound::samples16() const {
    if (format.bitsPerSample != 16) return {};
    std::vector<std::int16_t> samples(data.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(readLittleEndian(data, 2 * i, 2));
    return samples;
}

std::optional<WaveSound> decodeWave(std::string_view bytes) {
    if (bytes.size() < 12 || !idIs(bytes, 0, "RIFF") || !idIs(bytes, 8, "WAVE")) return std::nullopt;
    std::optional<WaveFormat> format;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::size_t size = readLittleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        const std::size_t available = std::min(size, bytes.size() - body);
        if (idIs(bytes, at, "FMT ")) {
            if (available < kFormatChunkBytes || readLittleEndian(bytes, body, 2) != kPcmFormat) return std::nullopt;
            const std::uint32_t channels = readLittleEndian(bytes, body + 2, 2);
            const std::uint32_t rateHz = readLittleEndian(bytes, body + 4, 4);
            const std::uint32_t bits = readLittleEndian(bytes, body + 14, 2);
            if (channels == 0 || bits == 0 || bits % 8 != 0 || rateHz > std::numeric_limits<int>::max())
                return std::nullopt;
            format = WaveFormat{static_cast<int>(channels), static_cast<int>(rateHz), static_cast<int>(bits)};
        } else if (idIs(bytes, at, "DATA")) {
            if (!format) return std::nullopt;
            WaveSound sound{*format, std::string(bytes.substr(body, available))};
            sound.data.resize(sound.frameCount() * static_cast<std::size_t>(format->bytesPerFrame()));
            return sound;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<WaveSound> readWaveFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return decodeWave(bytes);
}

}  // namespace host
