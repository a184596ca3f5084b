/*
 * Encodes and decodes PCM WAV data, whole in memory or piece by piece. Both ways of writing share
 * one header builder; the piecewise writer starts with a header for no data and, at its close,
 * seeks back to set the two size fields. Both ways of reading share one walk over the chunks,
 * which gets its bytes through a callback, so a string and a file on disk follow the same rules.
 * The writer remembers a failed write, skips the writes after it and discards the file at the
 * close.
 */
#include "host/common/wave_io.h"

#include <sys/types.h>

#include <algorithm>
#include <cctype>

namespace host {

namespace {

constexpr std::uint32_t kFormatChunkBytes = 16;
constexpr std::uint32_t kPcmFormat = 1;
// These offsets follow the layout that waveHeader builds and must change with it: 12 bytes up to
// "WAVE", 8 + 16 for the format chunk and 4 for "data" put the data size at 40.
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

// The caller makes sure that `at + size` lies within `bytes` and that `size` is at most 4. Each
// byte goes through an unsigned type first, since a negative char would otherwise spread its sign
// over the higher bits.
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
        // As unsigned, -2 is 0xFFFE and is stored as FE FF.
        const auto sample = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<char>(sample & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(sample >> 8);
    }
}

// `id` must be in upper case, because only the file's byte is raised: "fmt " matches "FMT ". The
// caller has checked that enough bytes are there.
bool idIs(std::string_view bytes, std::size_t at, std::string_view id) {
    for (std::size_t i = 0; i < id.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(bytes[at + i])) != id[i]) return false;
    return true;
}

// The RIFF size of a file with `dataBytes` of samples: what follows the
// size field, the pad byte included.
std::uint32_t riffSize(std::uint64_t dataBytes) {
    // Five data bytes give 36 + 5 + 1 = 42, in a file of 50 bytes. The data chunk's own size stays
    // 5, without the pad.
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
    // Bytes per second: 44100 frames of 4 bytes make 176400.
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

Result<void> writeWaveFile(const std::filesystem::path& path, const WaveFormat& format, std::string_view dataBytes) {
    return replaceFile(path, encodeWave(format, dataBytes), kDevicesInPlace);
}

// A failed open leaves `out_` null; the header write below then does nothing and isOpen tells the
// caller.
WaveFileWriter::WaveFileWriter(const std::filesystem::path& path, const WaveFormat& format) : format_(format) {
    if (Result<ReplacedFile> place = ReplacedFile::open(path, kDevicesInPlace)) {
        place_ = std::move(place).value();
        out_ = place_.stream();
    }
    // Takes up the 44 bytes before the samples; close sets the real sizes over it.
    write(waveHeader(format_, 0));
}

void WaveFileWriter::write(std::string_view bytes) {
    if (out_ && !failed_ && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) failed_ = true;
}

// Leaves the stream just after the bytes written, no longer at the end, so no samples may follow.
void WaveFileWriter::writeAt(std::uint32_t offset, std::string_view bytes) {
    if (out_ && !failed_ && fseeko(out_, offset, SEEK_SET) != 0) failed_ = true;
    write(bytes);
}

void WaveFileWriter::append(std::span<const std::int16_t> samples) {
    const auto bytesPerFrame = static_cast<std::uint64_t>(format_.bytesPerFrame());
    // Room is counted in whole frames, so the cut never splits one: with 10 bytes left and 4 a
    // frame, 2 frames fit, which is 8 bytes or 4 samples.
    const std::uint64_t roomFrames = (kLongestWaveDataBytes - dataBytes_) / bytesPerFrame;
    const std::uint64_t frames = samples.size() * 2 / bytesPerFrame;
    if (frames > roomFrames) {
        cut_ = true;
        samples = samples.first(static_cast<std::size_t>(roomFrames * bytesPerFrame / 2));
    }
    if (samples.empty()) return;
    storeLittleEndianSamples(samples, buffer_);
    write(buffer_);
    // This counts even after a failed write; the total no longer matters then, as close discards
    // the file.
    dataBytes_ += buffer_.size();
}

bool WaveFileWriter::close() {
    if (!out_) return false;
    // The pad byte comes first, while the stream still stands at the end; the size fields below
    // move it back into the header.
    if (dataBytes_ & 1) write(std::string_view("\0", 1));
    writeAt(kRiffSizeOffset, littleEndian32(riffSize(dataBytes_)));
    writeAt(kDataSizeOffset, littleEndian32(static_cast<std::uint32_t>(dataBytes_)));
    // From here on isOpen and good are false, and a second close returns false without touching
    // the file.
    out_ = nullptr;
    if (failed_) {
        place_.discard();
        return false;
    }
    return place_.commit().ok();
}

std::vector<std::int16_t> WaveSound::samples16() const {
    // Other widths would be misread, since the conversion takes two bytes for each sample.
    if (format.bitsPerSample != 16) return {};
    std::vector<std::int16_t> samples;
    samplesFromLittleEndian(data, samples);
    return samples;
}

namespace {

// Where the sound lies in a file: its format, and the data chunk as far as
// the file holds it, cut to whole frames.
struct WaveLayout {
    WaveFormat format;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataBytes = 0;
};

// The layout of a file of `fileBytes` bytes; `read(at, size)` gives the
// bytes at offset `at` (fewer at the end). Only chunk headers and the
// format are read.
template <typename ReadBytes>
std::optional<WaveLayout> findLayout(std::uint64_t fileBytes, ReadBytes read) {
    // The size in the RIFF header is not looked at: the walk is bounded by the file's real length.
    const std::string riff = read(0, 12);
    if (riff.size() < 12 || !idIs(riff, 0, "RIFF") || !idIs(riff, 8, "WAVE")) return std::nullopt;
    std::optional<WaveFormat> format;
    std::uint64_t at = 12;
    while (at + 8 <= fileBytes) {
        const std::string header = read(at, 8);
        if (header.size() < 8) return std::nullopt;
        const std::uint64_t size = readLittleEndian(header, 4, 4);
        const std::uint64_t body = at + 8;
        // The loop's condition keeps `body` within the file, so the subtraction cannot wrap.
        const std::uint64_t available = std::min(size, fileBytes - body);
        if (idIs(header, 0, "FMT ")) {
            if (available < kFormatChunkBytes) return std::nullopt;
            // A longer format chunk is accepted, but only its first 16 bytes count.
            const std::string chunk = read(body, kFormatChunkBytes);
            if (chunk.size() < kFormatChunkBytes || readLittleEndian(chunk, 0, 2) != kPcmFormat) return std::nullopt;
            const std::uint32_t channels = readLittleEndian(chunk, 2, 2);
            const std::uint32_t rateHz = readLittleEndian(chunk, 4, 4);
            const std::uint32_t bits = readLittleEndian(chunk, 14, 2);
            // With at least one channel and one whole byte a sample, bytesPerFrame is never 0 in
            // the divisions that follow. The rate must fit the int that WaveFormat keeps it in.
            if (channels == 0 || bits == 0 || bits % 8 != 0 || rateHz > std::numeric_limits<int>::max())
                return std::nullopt;
            format = WaveFormat{static_cast<int>(channels), static_cast<int>(rateHz), static_cast<int>(bits)};
        } else if (idIs(header, 0, "DATA")) {
            // Without a format before it the data cannot be cut to frames, so the file is refused.
            if (!format) return std::nullopt;
            const auto bytesPerFrame = static_cast<std::uint64_t>(format->bytesPerFrame());
            // Ten bytes present at 4 a frame give 8.
            return WaveLayout{*format, body, available / bytesPerFrame * bytesPerFrame};
        }
        // Steps by the claimed size, not the bytes present, so a chunk that runs past the end also
        // ends the loop. An odd chunk has a pad byte: size 5 moves on by 6. The sum is 64 bits
        // wide, so a 32-bit size cannot wrap it.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<WaveSound> decodeWave(std::string_view bytes) {
    // substr throws for an offset beyond the end, hence the check; it shortens a size that reaches
    // too far by itself.
    auto read = [bytes](std::uint64_t at, std::size_t size) {
        return at >= bytes.size() ? std::string() : std::string(bytes.substr(static_cast<std::size_t>(at), size));
    };
    std::optional<WaveLayout> layout = findLayout(bytes.size(), read);
    if (!layout) return std::nullopt;
    return WaveSound{layout->format, std::string(bytes.substr(static_cast<std::size_t>(layout->dataOffset),
                                                              static_cast<std::size_t>(layout->dataBytes)))};
}

std::optional<WaveSound> readWaveFile(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) return std::nullopt;
    return decodeWave(*bytes);
}

WaveFileReader::WaveFileReader(const std::filesystem::path& path) {
    // Only a plain file: a pipe or a device has no size to seek in.
    in_ = openPlainFile(path).file;
    if (!in_ || fseeko(in_.get(), 0, SEEK_END) != 0) return;
    const off_t end = ftello(in_.get());
    if (end < 0) return;
    // A failed seek or a short read gives fewer bytes than asked for, which findLayout recognises
    // by the length.
    auto read = [this](std::uint64_t at, std::size_t size) {
        std::string bytes(size, '\0');
        std::size_t got = 0;
        if (fseeko(in_.get(), static_cast<off_t>(at), SEEK_SET) == 0) got = std::fread(bytes.data(), 1, size, in_.get());
        bytes.resize(got);
        return bytes;
    };
    std::optional<WaveLayout> layout = findLayout(static_cast<std::uint64_t>(end), read);
    if (!layout) return;
    // The search left the stream at some chunk header; readFrames reads straight on without
    // seeking, so the stream must stand at the first sample.
    if (fseeko(in_.get(), static_cast<off_t>(layout->dataOffset), SEEK_SET) != 0) return;
    format_ = layout->format;
    frameCount_ = layout->dataBytes / static_cast<std::uint64_t>(format_.bytesPerFrame());
    // Set last, so each early return above leaves a reader without frames, from which readFrames
    // returns false.
    open_ = true;
}

bool WaveFileReader::readFrames(std::size_t frames, std::string& bytes) {
    const std::uint64_t count = open_ ? std::min<std::uint64_t>(frames, frameCount_ - framesRead_) : 0;
    const auto bytesPerFrame = static_cast<std::size_t>(format_.bytesPerFrame());
    bytes.resize(static_cast<std::size_t>(count) * bytesPerFrame);
    if (count == 0) return false;
    // A file cut short since it was opened ends the sound where it ends.
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in_.get()) / bytesPerFrame;
    // Drops a frame that was read only in part.
    bytes.resize(got * bytesPerFrame);
    // A short read counts as the end: of 100 frames asked for and 60 read, `bytes` holds the 60,
    // and the next call returns false without reading.
    framesRead_ = got == count ? framesRead_ + got : frameCount_;
    return got > 0;
}

void samplesFromLittleEndian(std::string_view bytes, std::vector<std::int16_t>& samples) {
    // An odd last byte is left out: 5 bytes give 2 samples.
    samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(readLittleEndian(bytes, 2 * i, 2));
}

}  // namespace host
