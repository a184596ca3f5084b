// Playback of what the sound file holds: data past its end, and headers
// that cannot be played.
#include "sound/playback_fixture.h"

namespace {

using namespace playback;

// The header claims 2000000000 bytes but only 5000 follow, so one block of 5000 must be
// programmed, not a run of full blocks.
TEST_F(PlaybackTest, DataPastTheEndOfTheFilePlaysWhatTheFileHolds) {
    test::WaveFields fields;
    fields.dataLength = 2000000000;
    ASSERT_TRUE(play(test::waveFile(fields, std::string(5000, '\x80'))));
    const auto programming = dmaProgramming();
    ASSERT_EQ(programming.size(), 1u);
    // Writes 6 and 7 of the group are the count's low and high byte, and the controller counts one
    // less than the length.
    EXPECT_EQ(programming[0][6], W(0x03, 0x87));
    EXPECT_EQ(programming[0][7], W(0x03, 0x13));  // 4999 = 0x1387
}

TEST_F(PlaybackTest, HeadersThatCannotBePlayedEndTheShellBeforeTheSpeakerIsOn) {
    struct Case {
        const char* what;
        std::int16_t channels, bitsPerSample;
        std::int32_t sampleRate;
        bool plays;
    };
    // The time constant is 256 - 1000000 / (channels x rate), rounded, and must fit a byte: 2000
    // gives -244, 3906 gives 0, 2000000 gives 256.
    const Case cases[] = {
        {"16 bits", 1, 16, 11025, false},
        {"no channels", 0, 8, 11025, false},
        {"rate 0", 1, 8, 0, false},
        {"channels x rate below 0", -1, 8, 11025, false},
        {"time constant below 0", 1, 8, 2000, false},
        {"time constant 0", 1, 8, 3906, true},
        {"time constant 255", 1, 8, 1000000, true},
        {"time constant 256", 1, 8, 2000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // play() empties the port log but not the captured text, which would carry over from the
        // case before.
        text.text.clear();
        test::WaveFields fields;
        fields.channels = c.channels;
        fields.bitsPerSample = c.bitsPerSample;
        fields.sampleRate = c.sampleRate;
        EXPECT_EQ(play(test::waveFile(fields, std::string(10, '\x80'))), c.plays);
        if (c.plays) continue;
        EXPECT_EQ(text.text, "Bad Wave File Format\n");
        EXPECT_TRUE(dspBytes().empty());
    }
}

}  // namespace
