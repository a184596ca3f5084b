// The mixer: pieces summed on the frames of one stream and saturated as
// they leave; placed by machine time a lead after the present for the sound
// device, or straight on their frames for the capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/common/audio_mixer.h"
#include "machine/machine_time.h"

namespace {

using machine::kNanosecondsPerSecond;

class AudioMixerTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t kLead = 100;

    static machine::Nanoseconds frameTime(std::uint64_t frames) { return machine::nanosecondsOfFrames(frames); }
    static std::vector<std::int16_t> tone(std::size_t frames, std::int16_t value) {
        return std::vector<std::int16_t>(frames * 2, value);
    }
    // The next `frames` frames, left channel.
    std::vector<int> readLeft(std::size_t frames) {
        std::vector<std::int16_t> stereo(frames * 2, 12345);
        mixer.read(stereo);
        std::vector<int> left;
        for (std::size_t i = 0; i < frames; ++i) left.push_back(stereo[i * 2]);
        return left;
    }

    host::AudioMixer mixer{kLead};
};

TEST_F(AudioMixerTest, OverlappingSoundsAreSummedAndSaturated) {
    mixer.place(0, 0, tone(200, 1000));
    mixer.place(frameTime(50), 0, tone(100, 32000));
    mixer.place(frameTime(60), 0, tone(10, -32000));
    const std::vector<int> left = readLeft(400);
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(left[99], 0);
    EXPECT_EQ(left[100], 1000);
    EXPECT_EQ(left[149], 1000);
    EXPECT_EQ(left[150], 32767);
    EXPECT_EQ(left[160], 1000);  // 1000 + 32000 - 32000
    EXPECT_EQ(left[249], 32767);
    EXPECT_EQ(left[250], 1000);
    EXPECT_EQ(left[299], 1000);
    EXPECT_EQ(left[300], 0);
    EXPECT_TRUE(mixer.idle());
}

// The volume scales the sum and then saturates: two loud sounds at 50 sum
// to what one of them is at 100, and 0 is silence.
TEST_F(AudioMixerTest, TheVolumeScalesTheSumBeforeItIsCut) {
    struct Case {
        int volume;
        int single, summed;
    };
    for (const Case& c : {Case{100, 20001, 32767}, Case{50, 10000, 20001}, Case{0, 0, 0}, Case{150, 20001, 32767}}) {
        SCOPED_TRACE(c.volume);
        host::AudioMixer m{0};
        m.setVolume(c.volume);
        m.mixAt(0, tone(2, 20001));
        m.mixAt(1, tone(1, 20001));
        std::vector<std::int16_t> stereo(4);
        m.read(stereo);
        EXPECT_EQ(stereo[0], c.single);
        EXPECT_EQ(stereo[2], c.summed);
    }
}

TEST_F(AudioMixerTest, PiecesOfOneSourceStaySeamless) {
    // A piece every 100 frames, each handed over after its time has come.
    const machine::Nanoseconds start = 123'456'789;
    mixer.place(start, start, tone(100, 1));
    EXPECT_EQ(readLeft(150)[100], 1);
    mixer.place(start + frameTime(100), start + frameTime(150), tone(100, 2));
    const std::vector<int> left = readLeft(200);
    EXPECT_EQ(left[49], 1);
    EXPECT_EQ(left[50], 2);
    EXPECT_EQ(left[149], 2);
    EXPECT_EQ(left[150], 0);
}

TEST_F(AudioMixerTest, LatePieceStartsNowAndTheNextFollowsIt) {
    const machine::Nanoseconds start = 123'456'789;
    mixer.place(start, start, tone(1000, 10));
    readLeft(300);
    // Should have started at frame 200, already read: it starts at 300, and
    // the piece after it continues where it ends.
    mixer.place(start + frameTime(100), start + frameTime(250), tone(100, 3));
    mixer.place(start + frameTime(200), start + frameTime(250), tone(100, 4));
    const std::vector<int> left = readLeft(250);
    EXPECT_EQ(left[0], 13);
    EXPECT_EQ(left[99], 13);
    EXPECT_EQ(left[100], 14);
    EXPECT_EQ(left[199], 14);
    EXPECT_EQ(left[200], 10);
}

TEST_F(AudioMixerTest, SoundWhoseTimeHasPassedStartsAtOnce) {
    readLeft(1000);
    mixer.place(0, kNanosecondsPerSecond, tone(10, 7));
    const std::vector<int> left = readLeft(20);
    EXPECT_EQ(left[0], 7);
    EXPECT_EQ(left[9], 7);
    EXPECT_EQ(left[10], 0);

    // Far ahead of any sensible time: dropped, not queued.
    mixer.place(machine::kNever - 1, 0, tone(10, 7));
    EXPECT_TRUE(mixer.idle());
}

// Without a lead, as the headless capture uses it: pieces go where their
// frame says, however far apart, and only the frames with sound are kept.
TEST(AudioMixerAtFramesTest, PiecesLandOnTheirFramesAcrossBlocksAndFarApart) {
    host::AudioMixer mixer;
    const std::uint64_t minuteLater = 60ull * machine::kAudioRateHz + 17;
    const std::vector<std::int16_t> across(2 * 5000, 3);  // over a block boundary
    mixer.mixAt(4000, across);
    mixer.mixAt(4090, std::vector<std::int16_t>{100, -100, 200, -200});
    mixer.mixAt(minuteLater, std::vector<std::int16_t>{7, 8});
    EXPECT_EQ(mixer.endFrame(), minuteLater + 1);

    std::vector<std::int16_t> start(2 * 10'000);
    mixer.read(start);
    EXPECT_EQ(start[2 * 3999], 0);
    EXPECT_EQ(start[2 * 4000], 3);
    EXPECT_EQ(start[2 * 4090], 103);
    EXPECT_EQ(start[2 * 4091 + 1], -197);
    EXPECT_EQ(start[2 * 8999], 3);
    EXPECT_EQ(start[2 * 9000], 0);
    EXPECT_FALSE(mixer.idle());

    // The silence up to the last piece reads as silence, in reads of any size.
    std::vector<std::int16_t> gap(2 * 1'000'003, 1);
    std::uint64_t loud = 0;
    while (mixer.readFrame() + 1'000'003 <= minuteLater) {
        mixer.read(gap);
        loud += static_cast<std::uint64_t>(std::count_if(gap.begin(), gap.end(), [](std::int16_t s) { return s != 0; }));
    }
    EXPECT_EQ(loud, 0u);
    std::vector<std::int16_t> rest(2 * (minuteLater + 1 - mixer.readFrame()));
    mixer.read(rest);
    EXPECT_EQ(rest[rest.size() - 2], 7);
    EXPECT_EQ(rest[rest.size() - 1], 8);
    EXPECT_TRUE(mixer.idle());
}

TEST(AudioMixerAtFramesTest, FramesBeforeTheReadPositionAreDropped) {
    host::AudioMixer mixer;
    std::vector<std::int16_t> first(2 * 10);
    mixer.read(first);
    mixer.mixAt(5, std::vector<std::int16_t>(2 * 4, 9));
    EXPECT_TRUE(mixer.idle());
    mixer.mixAt(8, std::vector<std::int16_t>{1, 1, 2, 2, 3, 3, 4, 4});
    EXPECT_EQ(mixer.endFrame(), 12u);
    std::vector<std::int16_t> next(2 * 3);
    mixer.read(next);
    EXPECT_EQ(next, (std::vector<std::int16_t>{3, 3, 4, 4, 0, 0}));
}

}  // namespace
