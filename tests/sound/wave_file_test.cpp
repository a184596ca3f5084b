// ReadWaveHeader over headers built here and files made by sox.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/dos_services.h"
#include "sound/wave_bytes.h"
#include "sound/wave_file.h"
#include "support/platform_fixture.h"

namespace {

// Each case goes through headerOf, which puts the bytes on the test drive and hands ReadWaveHeader
// a DOS path, so the header is read through the same file calls as any file on C:.
class WaveFileTest : public test::PlatformTest {
protected:
    // Number 1 being free again shows that the reader left no file open under it. The check runs
    // for refused headers too, so every early return in the reader has to close the file.
    WaveInfo headerOf(const std::string& bytes) {
        writeFile("SOUND.WAV", bytes);
        WaveInfo info = ReadWaveHeader("C:\\SOUND.WAV");
        EXPECT_EQ(FreeFileNumber(), 1) << "the file is closed again";
        return info;
    }
};

// Changes the declared size. waveFile adds matching zero bytes only for sizes from 17 to 0x10000,
// so for smaller, negative or huge sizes the field and the real 16-byte body disagree on purpose.
test::WaveFields withFormatSize(std::int32_t size) {
    test::WaveFields f;
    f.formatSize = size;
    return f;
}

TEST_F(WaveFileTest, BuiltHeaders) {
    const std::string samples(1000, '\x80');
    test::WaveFields lowerCase;
    // Only these two ids differ from the defaults; "fmt " and "data" are lower case already, which
    // is why the upper-case fields below change just those two.
    lowerCase.riffId = "riff";
    lowerCase.formType = "wave";
    lowerCase.formatId = "fmt ";
    lowerCase.dataId = "data";
    test::WaveFields upperCase;
    upperCase.formatId = "FMT ";
    upperCase.dataId = "DATA";
    test::WaveFields fact;
    // Id, size and a 4-byte body make 12 bytes, which moves the samples from 44 to 56.
    fact.chunkBeforeData = "fact" + test::littleEndian(4, 4) + test::littleEndian(1000, 4);
    test::WaveFields sixteenBits;
    sixteenBits.bitsPerSample = 16;
    test::WaveFields stereo;
    stereo.channels = 2;
    // waveFile writes this field over the encoder's own value, so it has to be set by hand: 11025
    // frames of two 1-byte samples.
    stereo.bytesPerSecond = 22050;
    test::WaveFields list;
    // The same shape and length as the fact chunk above, so the id alone decides that this one is
    // refused.
    list.chunkBeforeData = "LIST" + test::littleEndian(4, 4) + "INFO";
    test::WaveFields longerData;
    // Only 1000 samples follow; the reader is expected to report the field, not what the file
    // holds.
    longerData.dataLength = 123456;
    test::WaveFields notWave;
    notWave.formType = "AVI ";

    // The longest format chunk whose header still ends by byte 32767, and one byte more.
    const std::int32_t longestFormat = 32767 - 36 - 8 + 16;

    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        // The offset has 16 bits, so 32767 is the largest it can hold. longestFormat is 32739,
        // which adds 32723 bytes to the canonical 44 and reaches exactly that.
        std::int16_t dataOffset;
        std::int32_t dataLength;
        std::int16_t channels;
        std::int32_t bytesPerSecond;
    };
    const std::string canonical = test::waveFile({}, samples);
    // A valid offset is 44 plus the bytes inserted before the data header: 2 for an 18-byte
    // format. The truncated files end inside the bytes-per-second field (byte 30) and inside the
    // data id (byte 38).
    const Case cases[] = {
        {"canonical 44-byte header", canonical, true, 44, 1000, 1, 11025},
        {"lower-case ids", test::waveFile(lowerCase, samples), true, 44, 1000, 1, 11025},
        {"upper-case ids", test::waveFile(upperCase, samples), true, 44, 1000, 1, 11025},
        {"18-byte format chunk", test::waveFile(withFormatSize(18), samples), true, 46, 1000, 1, 11025},
        {"fact chunk", test::waveFile(fact, samples), true, 56, 1000, 1, 11025},
        {"stereo", test::waveFile(stereo, samples), true, 44, 1000, 2, 22050},
        {"data longer than the file", test::waveFile(longerData, samples), true, 44, 123456, 1, 11025},
        // Sizes of 16 or less skip nothing, the most negative one included.
        {"format size 0", test::waveFile(withFormatSize(0), samples), true, 44, 1000, 1, 11025},
        {"format size 0x80000000", test::waveFile(withFormatSize(std::numeric_limits<std::int32_t>::min()), samples),
         true, 44, 1000, 1, 11025},
        {"header ending at byte 32767", test::waveFile(withFormatSize(longestFormat), samples), true, 32767, 1000, 1,
         11025},
        {"16 bits", test::waveFile(sixteenBits, samples), false, 0, 0, 0, 0},
        {"list chunk", test::waveFile(list, samples), false, 0, 0, 0, 0},
        {"not WAVE", test::waveFile(notWave, samples), false, 0, 0, 0, 0},
        {"header ending past byte 32767", test::waveFile(withFormatSize(longestFormat + 1), samples), false, 0, 0, 0, 0},
        {"empty", "", false, 0, 0, 0, 0},
        {"truncated in the format chunk", canonical.substr(0, 30), false, 0, 0, 0, 0},
        {"truncated before the data size", canonical.substr(0, 38), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const WaveInfo info = headerOf(c.bytes);
        EXPECT_EQ(info.valid, c.valid) << c.what;
        // The numbers of a refused header are not compared; the zeros in the table only fill the
        // row.
        if (!c.valid) continue;
        EXPECT_EQ(info.dataOffset, c.dataOffset) << c.what;
        EXPECT_EQ(info.dataLength, c.dataLength) << c.what;
        EXPECT_EQ(info.channels, c.channels) << c.what;
        EXPECT_EQ(info.sampleRate, 11025) << c.what;
        EXPECT_EQ(info.bytesPerSecond, c.bytesPerSecond) << c.what;
    }
}

TEST_F(WaveFileTest, AHugeFormatSizeIsRefusedWithoutReadingIt) {
    const machine::Nanoseconds before = host.now();
    // The size is above 0x10000, so waveFile adds no body and the file stays small. The limit of
    // 10 ms allows about 10,000 file operations, against some two thousand million for a skip byte
    // by byte.
    EXPECT_FALSE(headerOf(test::waveFile(withFormatSize(0x7FFFFFF0), std::string(100, '\x80'))).valid);
    // Each file operation moves the fake clock 1 us: skipping the body byte
    // by byte would have taken thousands of seconds of it.
    EXPECT_LT(host.now() - before, machine::kNanosecondsPerSecond / 100);
}

TEST_F(WaveFileTest, AMissingFileIsNotValidAndIsNotCreated) {
    EXPECT_FALSE(ReadWaveHeader("C:\\MISSING.WAV").valid);
    // Some DOS open modes create a missing file, so the host folder behind C: is checked as well
    // as the result.
    EXPECT_FALSE(std::filesystem::exists(drivePath() / "MISSING.WAV"));
}

TEST_F(WaveFileTest, FilesMadeBySox) {
    if (!test::haveSox()) GTEST_SKIP() << "sox is not installed (scripts/install-deps.sh installs it)";
    struct Case {
        const char* what;
        std::string format;
        bool valid;
        std::int16_t dataOffset;
        std::int32_t dataLength;
        std::int16_t channels;
        std::int32_t sampleRate;
        std::int32_t bytesPerSecond;
    };
    // Each file holds one second, so the data length is rate times channels: 22050 * 2 = 44100.
    // For u-law the offset is 44 + 2 + 12 = 58.
    const Case cases[] = {
        {"8-bit mono", "-r 11025 -c 1 -b 8 -e unsigned-integer", true, 44, 11025, 1, 11025, 11025},
        {"8-bit stereo", "-r 22050 -c 2 -b 8 -e unsigned-integer", true, 44, 44100, 2, 22050, 44100},
        // The format tag is not looked at: 8-bit u-law, with its 18-byte
        // format and fact chunk, passes.
        {"8-bit u-law", "-r 8000 -c 1 -b 8 -e u-law", true, 58, 8000, 1, 8000, 8000},
        {"16-bit", "-r 11025 -c 1 -b 16", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string bytes = test::soxFile(drivePath(), c.format, "synth 1 sine 440");
        // soxFile returns nothing when sox fails. Without this stop the 16-bit case would pass on
        // an empty file, which is not valid either.
        ASSERT_FALSE(bytes.empty()) << c.what;
        const WaveInfo info = headerOf(bytes);
        EXPECT_EQ(info.valid, c.valid) << c.what;
        if (!c.valid) continue;
        EXPECT_EQ(info.dataOffset, c.dataOffset) << c.what;
        EXPECT_EQ(info.dataLength, c.dataLength) << c.what;
        EXPECT_EQ(info.channels, c.channels) << c.what;
        EXPECT_EQ(info.sampleRate, c.sampleRate) << c.what;
        EXPECT_EQ(info.bytesPerSecond, c.bytesPerSecond) << c.what;
    }
}

}  // namespace
