// The speaker player run as a process, writing its sound to a file the way
// the shell asks it to (TESSARIN_SPEAKER_OUT).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

const std::string kPlayer = TESSARIN_BUILD_DIR "/tools/speaker_player/pc";

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A canonical WAV header and the samples.
std::string waveFile(int channels, int rateHz, int bits, const std::string& samples) {
    std::string out = "RIFF";
    putLittleEndian(out, 36 + static_cast<std::uint32_t>(samples.size()), 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, channels, 2);
    putLittleEndian(out, rateHz, 4);
    putLittleEndian(out, rateHz * channels * bits / 8, 4);
    putLittleEndian(out, channels * bits / 8, 2);
    putLittleEndian(out, bits, 2);
    out += "data";
    putLittleEndian(out, static_cast<std::uint32_t>(samples.size()), 4);
    return out + samples;
}

// A square wave between 0 and 255, `frames` long.
std::string squareWave(int channels, int frames) {
    std::string samples;
    for (int i = 0; i < frames; ++i) samples.append(channels, (i / 8) % 2 ? '\xff' : '\x00');
    return samples;
}

struct Rendered {
    int channels = 0;
    int rateHz = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

Rendered readRendered(const std::string& bytes) {
    auto number = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
        return value;
    };
    Rendered r;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return r;
    r.channels = static_cast<int>(number(22, 2));
    r.rateHz = static_cast<int>(number(24, 4));
    r.bits = static_cast<int>(number(34, 2));
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) r.samples.push_back(static_cast<std::int16_t>(number(at, 2)));
    return r;
}

int loudest(const Rendered& r) {
    int peak = 0;
    for (std::int16_t s : r.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

class SpeakerPlayerTest : public ::testing::Test {
protected:
    SpeakerPlayerTest() : folder_(test::makeTempFolder("speaker")) {}
    ~SpeakerPlayerTest() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    test::ToolRun play(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{kPlayer};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test::runTool(command, {{"TESSARIN_SPEAKER_OUT", capture().string()}});
    }
    fs::path capture() const { return folder_ / "capture.wav"; }

    fs::path folder_;
};

TEST_F(SpeakerPlayerTest, TheRenderedSoundLastsAsLongAsTheInput) {
    struct Case {
        int channels;
        int rateHz;
        int frames;
        std::size_t renderedFrames;  // at 44100 Hz
    };
    for (const Case& c : {Case{1, 11025, 11025, 44100}, Case{2, 22050, 11025, 22050}, Case{1, 8000, 4000, 22050},
                          Case{1, 44100, 3, 3}}) {
        fs::path sound = folder_ / "dat1.cfg";  // a WAV file whatever its name
        test::writeFileContent(sound, waveFile(c.channels, c.rateHz, 8, squareWave(c.channels, c.frames)));
        test::ToolRun result = play({sound.string()});
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
        Rendered rendered = readRendered(test::fileContent(capture()));
        EXPECT_EQ(rendered.channels, 2);
        EXPECT_EQ(rendered.rateHz, 44100);
        EXPECT_EQ(rendered.bits, 16);
        EXPECT_EQ(rendered.samples.size(), c.renderedFrames * 2) << c.rateHz << " Hz, " << c.frames << " frames";
    }
}

TEST_F(SpeakerPlayerTest, TheLoudnessOptionScalesTheSamples) {
    fs::path sound = folder_ / "dat2.cfg";
    test::writeFileContent(sound, waveFile(1, 22050, 8, squareWave(1, 2205)));
    ASSERT_EQ(play({sound.string()}).exitStatus, 0);
    const int full = loudest(readRendered(test::fileContent(capture())));
    EXPECT_GE(full, 32000);
    for (int percent : {80, 60, 0}) {
        ASSERT_EQ(play({sound.string(), "/s:" + std::to_string(percent)}).exitStatus, 0);
        EXPECT_NEAR(loudest(readRendered(test::fileContent(capture()))), full * percent / 100, full / 100)
            << percent;
    }
}

TEST_F(SpeakerPlayerTest, AFileThatIsNotAnEightBitWaveIsRefusedInOneLine) {
    fs::path sixteenBit = folder_ / "sixteen.wav";
    test::writeFileContent(sixteenBit, waveFile(1, 22050, 16, std::string(400, '\0')));
    fs::path text = folder_ / "text.cfg";
    test::writeFileContent(text, "[sound]\r\n1\r\n");
    for (const fs::path& file : {sixteenBit, text, folder_ / "missing.cfg"}) {
        test::ToolRun result = play({file.string()});
        EXPECT_EQ(result.exitStatus, 1) << file;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_NE(result.errors.find(file.string()), std::string::npos) << result.errors;
        EXPECT_FALSE(fs::exists(capture())) << file;
    }
    fs::path good = folder_ / "good.wav";
    test::writeFileContent(good, waveFile(1, 22050, 8, squareWave(1, 100)));
    EXPECT_EQ(play({good.string(), "/s:loud"}).exitStatus, 1);
    EXPECT_EQ(play({}).exitStatus, 1);
}

}  // namespace
