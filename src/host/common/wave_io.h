#pragma once
// PCM WAV files as the hosts, the tools and the tests write and read them.
// Written files have the canonical 44-byte layout: "RIFF", its size,
// "WAVE", a 16-byte "fmt " chunk and the "data" chunk, with a pad byte
// after an odd number of data bytes. Files are byte strings here, as they
// are on disk; samples are little-endian, 8-bit unsigned or 16-bit signed.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/file_bytes.h"
#include "host/common/result.h"
#include "host/system/replaced_file.h"

#include "machine/machine_time.h"

namespace host {

struct WaveFormat {
    int channels = 2;
    int rateHz = machine::kAudioRateHz;
    int bitsPerSample = 16;

    constexpr int bytesPerFrame() const { return channels * (bitsPerSample / 8); }
};

// The machine's sound bus: stereo 16-bit at 44100 Hz.
constexpr WaveFormat kMachineAudioFormat{};

constexpr std::uint32_t kWaveHeaderBytes = 44;
// The RIFF sizes are 32 bits; a capture stops short of what they can count.
constexpr std::uint64_t kLongestWaveDataBytes = std::numeric_limits<std::uint32_t>::max() - kWaveHeaderBytes;

// The header of a file whose data chunk holds `dataBytes` bytes.
std::string waveHeader(const WaveFormat& format, std::uint32_t dataBytes);
// A whole file holding `dataBytes` as its samples.
std::string encodeWave(const WaveFormat& format, std::string_view dataBytes);
// 16-bit samples as the data chunk stores them.
std::string littleEndianSamples(std::span<const std::int16_t> samples);
// Writes the file as a whole (host/system/replaced_file.h).
Result<void> writeWaveFile(const std::filesystem::path& path, const WaveFormat& format, std::string_view dataBytes);

// A file written piece by piece, for sound too long to hold at once; the
// sizes in its header are set when it is closed. Samples beyond what the
// sizes can count are left out.
class WaveFileWriter {
public:
    WaveFileWriter(const std::filesystem::path& path, const WaveFormat& format);
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // False when the file could not be made.
    bool isOpen() const { return out_ != nullptr; }
    void append(std::span<const std::int16_t> samples);
    // Some samples were left out: the file holds all it can.
    bool cut() const { return cut_; }
    // False once anything could not be written.
    bool good() const { return out_ && !failed_; }
    // Sets the sizes and closes the file, which then takes its name (until
    // then the earlier file of that name stays); returns false when
    // anything could not be written.
    bool close();

private:
    void write(std::string_view bytes);
    void writeAt(std::uint32_t offset, std::string_view bytes);

    WaveFormat format_;
    ReplacedFile place_;
    std::FILE* out_ = nullptr;  // the place's stream, until the close
    bool failed_ = false;
    std::uint64_t dataBytes_ = 0;
    bool cut_ = false;
    std::string buffer_;
};

struct WaveSound {
    WaveFormat format;
    // The data chunk as far as the file holds it, cut to whole frames.
    std::string data;

    std::size_t frameCount() const { return data.size() / static_cast<std::size_t>(format.bytesPerFrame()); }
    // The data as 16-bit samples; empty unless the format is 16-bit.
    std::vector<std::int16_t> samples16() const;
};

// The sound of an integer PCM file: the first data chunk after a format
// chunk. Chunk ids are compared without regard to case, other chunks are
// skipped, a data chunk that claims more than the file holds gives what is
// there. Nothing for any other file, nor for a format without channels or
// without whole bytes per sample.
std::optional<WaveSound> decodeWave(std::string_view bytes);
// The same for a file on disk; nothing when it cannot be read.
std::optional<WaveSound> readWaveFile(const std::filesystem::path& path);

// A file on disk read piece by piece, by decodeWave's rules, for sound too
// long to hold at once: only the chunk headers are read to find the data.
class WaveFileReader {
public:
    explicit WaveFileReader(const std::filesystem::path& path);
    WaveFileReader(const WaveFileReader&) = delete;
    WaveFileReader& operator=(const WaveFileReader&) = delete;

    // False when the file cannot be read or holds no sound.
    bool isOpen() const { return open_; }
    const WaveFormat& format() const { return format_; }
    // The frames of the data chunk that the file holds.
    std::uint64_t frameCount() const { return frameCount_; }
    // The next `frames` frames (fewer at the end) as the data chunk stores
    // them, into `bytes`; false when none were left.
    bool readFrames(std::size_t frames, std::string& bytes);

private:
    StdioFile in_;
    bool open_ = false;
    WaveFormat format_;
    std::uint64_t frameCount_ = 0;
    std::uint64_t framesRead_ = 0;
};

// Little-endian 16-bit samples into `samples` (replaced).
void samplesFromLittleEndian(std::string_view bytes, std::vector<std::int16_t>& samples);

}  // namespace host
