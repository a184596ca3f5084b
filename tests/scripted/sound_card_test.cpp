// The start sound through the emulated sound card, seen through the real
// binary: the audio capture, the port log and the card check's messages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "sound/wave_bytes.h"
#include "support/fixture_drive.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"
#include "support/saved_variable.h"

namespace fs = std::filesystem;

namespace {

// Start-up reaches the start sound after about 4 s; a 2 s sound and the
// desktop fit well into 8.
constexpr const char* kScript = "wait 8\n";

class ScriptedSoundCard : public ::testing::Test {
protected:
    ScriptedSoundCard() : driveFolder(test::makeTempFolder("sound-drive")) {
        drive.settings =
            "[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n"
            "[sound]\r\n2\r\n[end sound]\r\n";
    }
    ~ScriptedSoundCard() override { fs::remove_all(driveFolder); }

    test::ShellRun run(const std::string& startSound, std::vector<std::string> extra = {}) {
        drive.writeTo(driveFolder);
        std::ofstream(driveFolder / "TESSARIN" / "dat1.cfg", std::ios::binary) << startSound;
        return test::runShell(driveFolder, kScript, extra);
    }

    // Two seconds of 440 Hz, 8-bit mono at 11025 Hz, made by sox where it is installed.
    std::string tone() {
        if (test::haveSox()) {
            std::string made = test::soxFile(driveFolder, "-r 11025 -c 1 -b 8 -e unsigned-integer", "synth 2 sine 440");
            if (!made.empty()) return made;
        }
        return test::waveFile({}, test::sineSamples(440, 11025, 2.0));
    }

    fs::path driveFolder;
    test::FixtureDrive drive;
};

// The left channel of a capture written by --audio-out (44-byte header, stereo 16-bit).
std::vector<std::int16_t> leftChannel(const fs::path& wav) {
    const std::string bytes = test::readWholeFile(wav);
    std::vector<std::int16_t> left;
    for (std::size_t i = 44; i + 3 < bytes.size(); i += 4)
        left.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
    return left;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(ScriptedSoundCard, TheStartSoundPlaysWithItsPitchAndLength) {
    test::SavedVariable blaster("BLASTER", std::nullopt);
    auto r = run(tone(), {"--audio-out", "audio.wav", "--port-log", "ports.log", "--final-screenshot", "final.png"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(r.textOut, "");

    // The sound: where the capture is not silent, and its rising zero crossings.
    const std::vector<std::int16_t> left = leftChannel(r.folder / "audio.wav");
    std::size_t first = left.size(), last = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > 2000) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last);
    const double seconds = static_cast<double>(last - first) / 44100;
    int rising = 0;
    for (std::size_t i = first + 1; i <= last; ++i) rising += left[i - 1] < 0 && left[i] >= 0;
    EXPECT_NEAR(seconds, 2.0, 0.02);
    EXPECT_NEAR(rising / seconds, 440, 4.4);

    // The card: reset, speaker on, four blocks of at most 7053 bytes at the
    // normal speed, the end of interrupt and the speaker off.
    const std::vector<std::string> log = lines(test::readWholeFile(r.folder / "ports.log"));
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "W 0226 01");
    EXPECT_EQ(log[1], "W 0226 00");
    EXPECT_EQ(std::count(log.begin(), log.end(), "W 022C D1"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "W 022C 14"), 4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "W 000A 05"), 4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "W 0020 20"), 1);
    EXPECT_EQ(log.back(), "W 022C D3");

    // And then the desktop.
    auto image = test::readPng(r.folder / "final.png");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(test::paletteIndexAt(*image, 320, 240), 3);
}

TEST_F(ScriptedSoundCard, TheChecksEndTheShellWithTheirMessage) {
    test::WaveFields sixteenBits;
    sixteenBits.bitsPerSample = 16;
    const std::string badFile = test::waveFile(sixteenBits, std::string(1000, '\0'));
    const std::string goodFile = test::waveFile({}, test::sineSamples(440, 11025, 0.5));
    struct Case {
        std::optional<std::string> blaster;
        std::vector<std::string> options;
        bool goodSound;
        const char* message;  // empty: the sound plays
    };
    const Case cases[] = {
        {"", {}, true, "No BLASTER Environment Variable Set!"},
        {std::nullopt, {"--no-soundcard"}, true, "No BLASTER Environment Variable Set!"},
        {"ACB D1", {}, true, "No Port Base Address Given!"},
        {"A220 D8", {}, true, "Bad DMA Channel specified!"},
        {"A240 D1", {}, true, "SoundBlaster Card Would Not Reset!"},
        {"A220 I5 D5 T3", {}, true, "SoundBlaster Card Not Responding!"},
        {std::nullopt, {}, false, "Bad Wave File Format"},
        // The card moved: the BLASTER default follows it.
        {std::nullopt, {"--blaster-port", "240", "--blaster-dma", "3"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        test::SavedVariable blaster("BLASTER", c.blaster);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--audio-out", "audio.wav", "--final-screenshot", "final.png"});
        auto r = run(c.goodSound ? goodFile : badFile, options);
        // A message is also the one line on standard error, and a failure's status.
        EXPECT_EQ(r.exitStatus, *c.message ? 1 : 0) << r.standardError;
        const std::string expected = *c.message ? std::string(c.message) + "\n" : "";
        EXPECT_EQ(r.textOut, expected);
        // A bad sound file is also named there.
        const std::string named =
            !c.goodSound ? ": C:\\TESSARIN\\dat1.cfg (" + (driveFolder / "TESSARIN" / "dat1.cfg").string() + ")" : "";
        EXPECT_EQ(r.standardError, *c.message ? "tessarin: " + std::string(c.message) + named + "\n" +
                                                    test::checkDriveHint(driveFolder)
                                              : "");

        const std::vector<std::int16_t> left = leftChannel(r.folder / "audio.wav");
        const bool sounded = std::any_of(left.begin(), left.end(), [](std::int16_t v) { return std::abs(v) > 2000; });
        EXPECT_EQ(sounded, !*c.message);
        // A failed check ends the shell in the text mode of the start sound:
        // the desktop never comes.
        auto image = test::readPng(r.folder / "final.png");
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(test::paletteIndexAt(*image, 320, 240) == 3, !*c.message);
    }
}

}  // namespace
