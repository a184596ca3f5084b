// WAV files written in the canonical layout that the capture's readers rely
// on, read back from what other programs write, and refused when malformed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/common/wave_io.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;
using host::WaveFormat;

// Reads a little-endian number of up to four bytes. Each byte passes through an unsigned type
// first, since a plain char of 0x80 or more could be negative and would set all the higher bits.
// The bytes 11 2B 00 00 give 0x2B11, which is 11025.
std::uint32_t numberAt(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)])) << (8 * i);
    return value;
}

// The size is written as given and not checked against the body, so a test can make a chunk that
// claims more than it holds. No padding is added either: a caller with an odd body has to append
// the extra byte itself.
std::string chunk(const std::string& id, std::uint32_t size, const std::string& body) {
    std::string out = id;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    return out + body;
}

// The file read from disk piece by piece, `frames` at a time: its data, or
// nothing when the reader refuses it.
std::optional<std::string> readInPieces(const std::string& file, std::size_t frames) {
    const fs::path folder = test::makeTempFolder("wave");
    test::writeFileContent(folder / "sound.wav", file);
    host::WaveFileReader reader(folder / "sound.wav");
    std::optional<std::string> data;
    if (reader.isOpen()) {
        // An opened file without any frames must give an empty string, distinct from the nothing
        // that stands for a refusal.
        data.emplace();
        std::string piece;
        while (reader.readFrames(frames, piece)) *data += piece;
        // The frame count the reader announces must agree with the bytes it delivers, also when
        // the file was cut short.
        EXPECT_EQ(data->size(), reader.frameCount() * static_cast<std::uint64_t>(reader.format().bytesPerFrame()));
    }
    fs::remove_all(folder);
    return data;
}

TEST(WaveIoTest, FilesHaveTheCanonicalLayout) {
    struct Case {
        WaveFormat format;
        std::string data;
        std::uint32_t bytesPerSecond, blockAlign;
    };
    // The rate in bytes is the sample rate times the bytes of a frame: 44100 * 4 = 176400 for
    // 16-bit stereo, 11025 * 2 = 22050 for 8-bit stereo. The second case has an odd length, and
    // the third has no data at all.
    const Case cases[] = {
        {host::kMachineAudioFormat, std::string(8, '\x11'), 176'400, 4},
        {{1, 22'050, 8}, std::string(5, '\x80'), 22'050, 1},
        {{2, 11'025, 8}, "", 22'050, 2},
    };
    for (const Case& c : cases) {
        const std::string file = host::encodeWave(c.format, c.data);
        // Chunks are padded to an even length: five bytes of data take six in the file, which is
        // then 50 bytes long.
        const std::size_t padded = c.data.size() + (c.data.size() & 1);
        ASSERT_EQ(file.size(), 44 + padded);
        EXPECT_EQ(file.substr(0, 4), "RIFF");
        // The outer size counts what follows its own field, so it is the file size less 8 and
        // includes the padding. The data size checked further down leaves the padding out: for the
        // five-byte case they are 42 and 5.
        EXPECT_EQ(numberAt(file, 4, 4), 36 + padded);
        EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(numberAt(file, 16, 4), 16u);
        // Format tag 1 is plain PCM.
        EXPECT_EQ(numberAt(file, 20, 2), 1u);
        EXPECT_EQ(numberAt(file, 22, 2), static_cast<std::uint32_t>(c.format.channels));
        EXPECT_EQ(numberAt(file, 24, 4), static_cast<std::uint32_t>(c.format.rateHz));
        EXPECT_EQ(numberAt(file, 28, 4), c.bytesPerSecond);
        EXPECT_EQ(numberAt(file, 32, 2), c.blockAlign);
        EXPECT_EQ(numberAt(file, 34, 2), static_cast<std::uint32_t>(c.format.bitsPerSample));
        EXPECT_EQ(file.substr(36, 4), "data");
        EXPECT_EQ(numberAt(file, 40, 4), c.data.size());
        EXPECT_EQ(file.substr(44, c.data.size()), c.data);
        if (padded != c.data.size()) {
            EXPECT_EQ(file.back(), '\0');
        }
    }
}

TEST(WaveIoTest, SixteenBitSamplesComeBackAsWritten) {
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234, -300, 7};
    auto sound = host::decodeWave(host::encodeWave(host::kMachineAudioFormat, host::littleEndianSamples(samples)));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format.channels, 2);
    EXPECT_EQ(sound->format.rateHz, 44'100);
    EXPECT_EQ(sound->format.bitsPerSample, 16);
    // Eight samples on two channels make four frames.
    EXPECT_EQ(sound->frameCount(), 4u);
    EXPECT_EQ(sound->samples16(), samples);
    // Bytes 6 to 9 hold the fourth and fifth samples, the two extremes: 32767 is FF 7F and -32768
    // is 00 80. The length is passed because the expected text contains a zero byte.
    EXPECT_EQ(host::littleEndianSamples(samples).substr(6, 4), std::string("\xFF\x7F\x00\x80", 4));
}

TEST(WaveIoTest, FilesFromOtherProgramsAreRead) {
    // The body of a format chunk: PCM, one channel, 11025 frames and as many bytes a second, one
    // byte a frame, 8 bits a sample.
    const std::string format = std::string("\x01\x00\x01\x00", 4) + std::string("\x11\x2B\x00\x00", 4) +
                               std::string("\x11\x2B\x00\x00\x01\x00\x08\x00", 8);
    const std::string samples = "abcdefgh";
    struct Case {
        const char* name;
        std::string file;
        std::string data;
    };
    // The second case gives an outer size of 0, so a reader must not rely on that field. Its LIST
    // chunk is three bytes long and followed by a padding byte; a reader that did not skip it
    // would look for the next id one byte too early. In the third, only the eight bytes present
    // count, not the 100000 claimed.
    const Case cases[] = {
        {"lower-case ids", chunk("riff", 44, "wave" + chunk("fmt ", 16, format) + chunk("data", 8, samples)), samples},
        {"18-byte format chunk, chunk before the data",
         chunk("RIFF", 0, "WAVE" + chunk("fmt ", 18, format + "xy") + chunk("LIST", 3, "abc") + std::string(1, '\0') +
                              chunk("data", 8, samples)),
         samples},
        {"data claiming more than the file holds",
         chunk("RIFF", 44, "WAVE" + chunk("fmt ", 16, format) + chunk("data", 100'000, samples)), samples},
    };
    for (const Case& c : cases) {
        auto sound = host::decodeWave(c.file);
        ASSERT_TRUE(sound) << c.name;
        EXPECT_EQ(sound->format.rateHz, 11'025) << c.name;
        EXPECT_EQ(sound->data, c.data) << c.name;
        // Eight one-byte frames read three at a time come as 3, 3 and 2, so a short last piece
        // must be delivered too.
        EXPECT_EQ(readInPieces(c.file, 3), c.data) << c.name;
    }

    // A stereo 16-bit file cut in the middle of a frame keeps its whole frames.
    std::string cut = host::encodeWave(host::kMachineAudioFormat, std::string(10, '\x01'));
    // Seven data bytes remain while the header still claims ten. A frame takes four, so one is
    // kept and the three bytes after it are dropped.
    cut.resize(44 + 7);
    auto sound = host::decodeWave(cut);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->frameCount(), 1u);
    EXPECT_EQ(sound->samples16().size(), 2u);
    EXPECT_EQ(readInPieces(cut, 1), std::string(4, '\x01'));
}

TEST(WaveIoTest, MalformedFilesAreRefused) {
    const std::string good = host::encodeWave({1, 11'025, 8}, "abcd");
    // Works on a copy and replaces bytes one for one, so that each such case differs from a
    // readable file in a single field and the other offsets stay put.
    auto changed = [&](std::size_t at, const std::string& bytes) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    // The 16 bytes of the format chunk's body, reused where the chunks are put together in another
    // order or cut short.
    const std::string format = good.substr(20, 16);
    struct Case {
        const char* name;
        std::string file;
    };
    // The offsets follow the canonical header: 20 is the format tag, 22 the channels, 24 the rate
    // and 34 the bits of a sample. Values with a zero byte are given with their length, since the
    // text would otherwise end at that byte. The last rate, 4294967295, does not fit a signed
    // 32-bit number.
    const Case cases[] = {
        {"empty", ""},
        {"header only in part", good.substr(0, 10)},
        {"not RIFF", changed(0, "RIFX")},
        {"not WAVE", changed(8, "AVI ")},
        {"no data chunk", good.substr(0, 36)},
        {"data before the format", chunk("RIFF", 36, "WAVE" + chunk("data", 4, "abcd") + chunk("fmt ", 16, format))},
        {"format chunk too short", chunk("RIFF", 36, "WAVE" + chunk("fmt ", 14, format.substr(0, 14)) + chunk("data", 4, "abcd"))},
        {"compressed", changed(20, std::string("\x02\x00", 2))},
        {"no channels", changed(22, std::string("\x00\x00", 2))},
        {"12-bit samples", changed(34, std::string("\x0C\x00", 2))},
        {"rate beyond any count", changed(24, "\xFF\xFF\xFF\xFF")},
    };
    for (const Case& c : cases) {
        // Both readers get each file, so a rule kept by only one of them shows up here.
        EXPECT_FALSE(host::decodeWave(c.file)) << c.name;
        EXPECT_FALSE(readInPieces(c.file, 2)) << c.name;
    }
    // Nor is anything but a regular file read.
    const fs::path folder = test::makeTempFolder("wave");
    // On Linux a folder can be opened for reading and fails only when read, so a successful open
    // is not enough to accept a path.
    EXPECT_FALSE(host::WaveFileReader(folder).isOpen());
    EXPECT_FALSE(host::WaveFileReader(folder / "missing.wav").isOpen());
    fs::remove_all(folder);
}

TEST(WaveIoTest, AFileWrittenPieceByPieceEqualsOneWrittenWhole) {
    const fs::path folder = test::makeTempFolder("wave");
    const std::vector<std::int16_t> first = {1, 2, 3, 4};
    const std::vector<std::int16_t> second = {-5, 6};
    host::WaveFileWriter writer(folder / "pieces.wav", host::kMachineAudioFormat);
    writer.append(first);
    // An empty piece must leave the file and its sizes unchanged.
    writer.append({});
    writer.append(second);
    // The sizes in the header depend on all the pieces, so the file is complete only after closing
    // and must not be compared earlier.
    ASSERT_TRUE(writer.close());
    ASSERT_TRUE(host::writeWaveFile(folder / "whole.wav", host::kMachineAudioFormat,
                                    host::littleEndianSamples(std::vector<std::int16_t>{1, 2, 3, 4, -5, 6})));
    EXPECT_EQ(test::readWholeFile(folder / "pieces.wav"), test::readWholeFile(folder / "whole.wav"));
    EXPECT_EQ(host::readWaveFile(folder / "pieces.wav")->samples16().size(), 6u);

    // A file that cannot be made is reported, not silently lost.
    host::WaveFileWriter nowhere(folder / "missing" / "a.wav", host::kMachineAudioFormat);
    EXPECT_FALSE(nowhere.isOpen());
    // Appending to a writer that never opened is allowed and has no effect; the caller learns of
    // the failure from close.
    nowhere.append(first);
    EXPECT_FALSE(nowhere.close());
    EXPECT_FALSE(host::writeWaveFile(folder / "missing" / "b.wav", host::kMachineAudioFormat, "ab"));
    EXPECT_FALSE(host::readWaveFile(folder / "missing" / "b.wav"));
    fs::remove_all(folder);
}

TEST(WaveIoTest, AWriterOnADeviceSaysWhetherItAllGotThere) {
    const struct {
        const char* device;
        bool written;
    } cases[] = {{"/dev/null", true}, {"/dev/full", false}};
    // Both devices can be opened, but /dev/full refuses what is written to it as a full disk
    // would. The failure can therefore show only while writing or closing.
    for (const auto& each : cases) {
        if (!fs::exists(each.device)) continue;
        SCOPED_TRACE(each.device);
        host::WaveFileWriter writer(each.device, host::kMachineAudioFormat);
        ASSERT_TRUE(writer.isOpen());
        // At 140000 bytes this is more than a usual stdio buffer holds, so some of it is likely to
        // be written before the close. An error met that early must still be remembered and
        // reported by close.
        writer.append(std::vector<std::int16_t>(70000, 7));
        EXPECT_EQ(writer.close(), each.written);
        // A close that reports failure must leave the writer closed as well.
        EXPECT_FALSE(writer.isOpen());
    }
}

}  // namespace
