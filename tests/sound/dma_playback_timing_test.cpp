// Playback through the card over time: how long the sound lasts and what
// wakes the wait for each block.
#include "sound/playback_fixture.h"

namespace {

using namespace playback;

TEST_F(PlaybackTest, TheSoundHasTheLengthOfItsBlocks) {
    ASSERT_TRUE(play(test::waveFile({}, test::sineSamples(440, 11025, 2.0))));
    // 22050 bytes at 1000000 / 91 bytes a second.
    const double seconds = 22050 * 91e-6;
    EXPECT_NEAR(static_cast<double>(host.audio.size() / 2) / 44100.0, seconds, 0.01);
    EXPECT_EQ(FreeFileNumber(), 1) << "the file is closed";
}

TEST_F(PlaybackTest, TheWaitForABlockWakesForTheClockAndTheBlocksEndOnly) {
    // The card takes a piece every hundredth of a second; the loop that
    // waits for the block's end polls the status and the clock, so it wakes
    // at the ticks of the clock (18.2 a second) and at the end of a block.
    ASSERT_TRUE(play(test::waveFile({}, test::sineSamples(440, 11025, 2.0))));
    const auto statusReads = std::count_if(log.accesses.begin(), log.accesses.end(),
                                           [](const Access& a) { return a.direction == 'R' && a.port == 0x08; });
    const double seconds = 22050 * 91e-6;
    const double wakes = seconds * 19 + 4;
    EXPECT_LE(statusReads, static_cast<long>(wakes * (platform::IdleWatch::kIdlePolls + 2)));
    // All of it still plays, on time.
    EXPECT_NEAR(static_cast<double>(host.audio.size() / 2) / 44100.0, seconds, 0.01);
    EXPECT_NEAR(static_cast<double>(host.audioStarts.back() - host.audioStarts.front()) * 1e-9, seconds, 0.03);
}

}  // namespace
