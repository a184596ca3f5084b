#include "sound/wave_file.h"

#include "platform/dos_services.h"

namespace {

// The header must end by this byte: dataOffset is a 16-bit integer.
constexpr std::int32_t kLastHeaderByte = 32767;
// Bytes read before the rest of the format body, and after it at least a
// chunk id and the data size.
constexpr std::int32_t kFixedFormatEnd = 36;
constexpr std::int32_t kChunkHeaderBytes = 8;
constexpr std::int32_t kPlainFormatBytes = 16;

std::uint32_t LittleEndian(const std::string& bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

std::int16_t ReadInteger(std::int16_t fileNumber) {
    return static_cast<std::int16_t>(LittleEndian(ReadBytes(fileNumber, 2)));
}

std::int32_t ReadLong(std::int16_t fileNumber) {
    return static_cast<std::int32_t>(LittleEndian(ReadBytes(fileNumber, 4)));
}

}  // namespace

WaveInfo ReadWaveHeader(const std::string& fileName) {
    WaveInfo info;
    const std::int16_t file = FreeFileNumber();
    OpenFile(fileName, file, FileMode::Binary);

    const std::string riffId = UpperCase(ReadBytes(file, 4));
    ReadBytes(file, 4);  // RIFF size
    const std::string formType = UpperCase(ReadBytes(file, 4));
    const std::string formatId = UpperCase(ReadBytes(file, 4));
    const std::int32_t formatSize = ReadLong(file);
    ReadInteger(file);  // format tag
    info.channels = ReadInteger(file);
    info.sampleRate = ReadLong(file);
    info.bytesPerSecond = ReadLong(file);
    ReadInteger(file);  // block align
    const std::int16_t bitsPerSample = ReadInteger(file);

    // The rest of a longer format body, one byte at a time. A body so long
    // that the header would end past byte 32767 is refused without reading
    // it: its size could ask for two thousand million reads. In 64 bits, so
    // that the most negative size has no overflow either.
    const std::int64_t extraBytes = std::int64_t{formatSize} - kPlainFormatBytes;
    if (extraBytes > kLastHeaderByte - kFixedFormatEnd - kChunkHeaderBytes) {
        CloseFile(file);
        return info;
    }
    for (std::int64_t i = 0; i < extraBytes; ++i) ReadBytes(file, 1);

    std::string chunkId = UpperCase(ReadBytes(file, 4));
    if (chunkId == "FACT") {
        // Only one fact chunk, taken to be 4 bytes whatever its size says.
        ReadBytes(file, 4);
        ReadBytes(file, 4);
        chunkId = UpperCase(ReadBytes(file, 4));
    }
    info.dataLength = ReadLong(file);
    const std::int32_t headerEnd = FilePosition(file);
    CloseFile(file);
    if (headerEnd > kLastHeaderByte) return info;
    info.dataOffset = static_cast<std::int16_t>(headerEnd);

    info.valid = riffId == "RIFF" && formType == "WAVE" && chunkId == "DATA" && formatId == "FMT " &&
                 bitsPerSample == 8;
    return info;
}
