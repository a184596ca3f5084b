// The speaker player run as a process, writing its sound to a file the way
// the shell asks it to (TESSARIN_SPEAKER_OUT).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/wave_io.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

// Feeds generated WAV files to the speaker player and examines the capture it writes in place of
// playing them. Each test writes an input with waveFile, runs the player through play(), which
// names the capture file in the environment, and decodes the result with readRendered. Accepted
// sounds are compared with 16-bit stereo at 44100 Hz, and refused ones must give exit status 1.
// The folder is new for each test, so a capture found there comes from that test's own runs.
const std::string kPlayer = TESSARIN_BUILD_DIR "/tools/speaker_player/pc";

// A canonical WAV file of the samples.
std::string waveFile(int channels, int rateHz, int bits, const std::string& samples) {
    // The samples are passed as raw bytes and must already suit the given channels and bits.
    return host::encodeWave({channels, rateHz, bits}, samples);
}

// A square wave between 0 and 255, `frames` long.
std::string squareWave(int channels, int frames) {
    std::string samples;
    // Eight frames low, then eight high, with the same byte for each channel. In 8-bit WAV data
    // 128 is silence, so 0 and 255 are the two extremes.
    for (int i = 0; i < frames; ++i) samples.append(channels, (i / 8) % 2 ? '\xff' : '\x00');
    return samples;
}

// What the player wrote; nothing when the file is not a WAV file.
host::WaveSound readRendered(const fs::path& capture) {
    // The zero format makes the caller's checks fail in the ordinary way instead of reading an
    // empty optional.
    return host::readWaveFile(capture).value_or(host::WaveSound{{0, 0, 0}, {}});
}

int loudest(const host::WaveSound& sound) {
    int peak = 0;
    // Widened to int first, because the absolute value of -32768 does not fit in 16 bits.
    for (std::int16_t s : sound.samples16()) peak = std::max(peak, std::abs(static_cast<int>(s)));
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
        // runTool drops inherited TESSARIN_ variables, so the capture path has to be passed as an
        // extra one.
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
    // The expected length is frames * 44100 / rate, rounded: one frame at 4000 Hz is 11.025 and
    // gives 11. A sound of no frames must still give a readable WAV file with none in it.
    for (const Case& c : {Case{1, 11025, 11025, 44100}, Case{2, 22050, 11025, 22050}, Case{1, 8000, 4000, 22050},
                          Case{1, 44100, 3, 3}, Case{1, 4000, 1, 11}, Case{2, 4000, 0, 0}}) {
        fs::path sound = folder_ / "dat1.cfg";  // a WAV file whatever its name
        test::writeFileContent(sound, waveFile(c.channels, c.rateHz, 8, squareWave(c.channels, c.frames)));
        test::ToolRun result = play({sound.string()});
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
        host::WaveSound rendered = readRendered(capture());
        EXPECT_EQ(rendered.format.channels, 2);
        EXPECT_EQ(rendered.format.rateHz, 44100);
        EXPECT_EQ(rendered.format.bitsPerSample, 16);
        EXPECT_EQ(rendered.frameCount(), c.renderedFrames) << c.rateHz << " Hz, " << c.frames << " frames";
    }
}

// Rendered a piece at a time, the sound is the same as rendered at once:
// each output frame interpolates between the two input frames around it.
TEST_F(SpeakerPlayerTest, EveryFrameIsInterpolatedFromTheInputAcrossPieces) {
    struct Case {
        int channels;
        int rateHz;
    };
    for (const Case& c : {Case{1, 8000}, Case{2, 22050}, Case{1, 44100}}) {
        const int frames = 30011;
        std::string samples;
        // Neighbouring bytes differ by 37 or 38 before wrapping at 256, so a frame or channel
        // taken from the wrong place shows up. The i / 5 term keeps the pattern from repeating
        // every 256 samples.
        for (int i = 0; i < frames * c.channels; ++i) samples.push_back(static_cast<char>((i * 37 + i / 5) % 256));
        fs::path sound = folder_ / "ramp.wav";
        test::writeFileContent(sound, waveFile(c.channels, c.rateHz, 8, samples));
        ASSERT_EQ(play({sound.string()}).exitStatus, 0);
        const std::vector<std::int16_t> rendered = readRendered(capture()).samples16();

        const auto inFrames = static_cast<std::uint64_t>(frames);
        const auto rate = static_cast<std::uint64_t>(c.rateHz);
        // Adding half the rate rounds to the nearest frame: 30011 frames at 8000 Hz come to
        // 165435.64 and are expected as 165436.
        const std::uint64_t outFrames = (inFrames * 44100 + rate / 2) / rate;
        ASSERT_EQ(rendered.size(), outFrames * 2);
        auto input = [&](std::uint64_t frame, int channel) {
            // The last output frames ask for an input frame past the end, and the last one is held
            // for them. For mono input both output channels read channel 0.
            frame = std::min(frame, inFrames - 1);
            const std::size_t at = static_cast<std::size_t>(frame) * static_cast<std::size_t>(c.channels) +
                                   static_cast<std::size_t>(std::min(channel, c.channels - 1));
            return static_cast<double>(static_cast<std::uint8_t>(samples[at])) - 128.0;
        };
        int wrong = 0;
        for (std::uint64_t j = 0; j < outFrames; ++j) {
            // The position in the input, split with whole numbers so that no error builds up over
            // the length. At 8000 Hz, output frame 6 gives 48000 / 44100: whole 1, remainder 3900,
            // fraction about 0.088.
            const std::uint64_t whole = j * rate / 44100;
            const double fraction = static_cast<double>(j * rate % 44100) / 44100;
            for (int channel = 0; channel < 2; ++channel) {
                const double value = input(whole, channel) * (1 - fraction) + input(whole + 1, channel) * fraction;
                // Times 256 takes the 8-bit range to 16 bits: byte 255 becomes 127 * 256 = 32512
                // and byte 0 becomes -32768. The cast cuts toward zero, and the comparison below
                // is exact, so the player must cut the same way.
                const auto expected = static_cast<std::int16_t>(std::clamp(value * 256.0, -32768.0, 32767.0));
                // wrong goes up on a mismatch alone. Three are reported one by one, and the total
                // is checked after the loop, so a broken rendering does not flood the log.
                if (rendered[static_cast<std::size_t>(j * 2) + static_cast<std::size_t>(channel)] != expected &&
                    ++wrong <= 3)
                    ADD_FAILURE() << c.rateHz << " Hz, frame " << j << " channel " << channel;
            }
        }
        EXPECT_EQ(wrong, 0) << c.rateHz << " Hz";
    }
}

// A rate no sound card plays would stretch a small file over hours: 1 Hz
// made 5.8 GB of capture. Such files are refused before anything is written.
TEST_F(SpeakerPlayerTest, ARateNoSoundCardPlaysIsRefusedInOneLine) {
    // 3999 and 44101 lie one step outside the accepted range at either end.
    for (int rateHz : {1, 10, 3999, 44101, 96000}) {
        fs::path sound = folder_ / "slow.wav";
        test::writeFileContent(sound, waveFile(1, rateHz, 8, squareWave(1, 50000)));
        test::ToolRun result = play({sound.string()});
        EXPECT_EQ(result.exitStatus, 1) << rateHz;
        EXPECT_EQ(result.errors, "pc: " + sound.string() + " has a sample rate of " + std::to_string(rateHz) +
                                     " Hz; 4000 to 44100 Hz can be played\n");
        // Proves the refusal came before any output, since no run in this test is accepted.
        EXPECT_FALSE(fs::exists(capture())) << rateHz;
    }
}

TEST_F(SpeakerPlayerTest, TheLoudnessOptionScalesTheSamples) {
    fs::path sound = folder_ / "dat2.cfg";
    test::writeFileContent(sound, waveFile(1, 22050, 8, squareWave(1, 2205)));
    ASSERT_EQ(play({sound.string()}).exitStatus, 0);
    // The unscaled peak is measured rather than assumed, and the scaled runs are compared with it.
    const int full = loudest(readRendered(capture()));
    EXPECT_GE(full, 32000);
    for (int percent : {80, 60, 0}) {
        ASSERT_EQ(play({sound.string(), "/s:" + std::to_string(percent)}).exitStatus, 0);
        // The tolerance is one percent of full loudness. For a peak of 32768, 80 percent means
        // 26214, give or take 327.
        EXPECT_NEAR(loudest(readRendered(capture())), full * percent / 100, full / 100)
            << percent;
    }
}

TEST_F(SpeakerPlayerTest, AFileThatIsNotAnEightBitWaveIsRefusedInOneLine) {
    fs::path sixteenBit = folder_ / "sixteen.wav";
    // A well-formed file of 200 silent frames, so its 16-bit samples are what gets it refused.
    test::writeFileContent(sixteenBit, waveFile(1, 22050, 16, std::string(400, '\0')));
    fs::path text = folder_ / "text.cfg";
    test::writeFileContent(text, "[sound]\r\n1\r\n");
    for (const fs::path& file : {sixteenBit, text, folder_ / "missing.cfg"}) {
        test::ToolRun result = play({file.string()});
        EXPECT_EQ(result.exitStatus, 1) << file;
        // Exactly one line end, so the message is a single line, and the next check wants the file
        // named in it.
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_NE(result.errors.find(file.string()), std::string::npos) << result.errors;
        EXPECT_FALSE(fs::exists(capture())) << file;
    }
    fs::path good = folder_ / "good.wav";
    test::writeFileContent(good, waveFile(1, 22050, 8, squareWave(1, 100)));
    // The sound itself is playable, which leaves the loudness that is not a number as the reason
    // for the failure.
    EXPECT_EQ(play({good.string(), "/s:loud"}).exitStatus, 1);
    EXPECT_EQ(play({}).exitStatus, 1);
}

}  // namespace
