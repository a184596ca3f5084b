// Playback through the card, seen in its ports: the whole sequence of a
// playback and the programming of each DMA channel.
#include "sound/playback_fixture.h"

namespace {

using namespace playback;

TEST_F(PlaybackTest, ThePortsOfWholePlaybacks) {
    struct Case {
        const char* what;
        std::int16_t channels;
        std::int32_t sampleRate, bytesPerSecond, dataBytes;
        std::vector<int> blocks;
        int timeConstant;
        bool highSpeed;
    };
    const Case cases[] = {
        {"mono 11025, 20000 bytes", 1, 11025, 11025, 20000, {7053, 7053, 5894}, 165, false},
        {"exactly one block", 1, 11025, 11025, 7053, {7053}, 165, false},
        {"mono 8000", 1, 8000, 8000, 100, {100}, 131, false},
        {"above 22000 bytes a second", 1, 22050, 22050, 15000, {7053, 7053, 894}, 211, true},
        {"exactly 22000 bytes a second", 1, 22000, 22000, 100, {100}, 211, false},
        {"stereo 11025", 2, 11025, 22050, 8000, {7053, 947}, 211, true},
        {"no data", 1, 11025, 11025, 0, {}, 165, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WaveFields fields;
        fields.channels = c.channels;
        fields.sampleRate = c.sampleRate;
        fields.bytesPerSecond = c.bytesPerSecond;
        std::string samples(static_cast<std::size_t>(c.dataBytes), '\0');
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7);
        ASSERT_TRUE(play(test::waveFile(fields, samples)));

        // The reset first, then the DSP's bytes: speaker on, the time
        // constant with block 1, each block's start, speaker off.
        const std::vector<Access> all = writes();
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(all[0], W(0x226, 1));
        EXPECT_EQ(all[1], W(0x226, 0));
        std::vector<int> expectedDsp = {0xD1};
        for (std::size_t b = 0; b < c.blocks.size(); ++b) {
            if (b == 0) expectedDsp.insert(expectedDsp.end(), {0x40, c.timeConstant});
            const int n = c.blocks[b] - 1;
            if (c.highSpeed) expectedDsp.insert(expectedDsp.end(), {0x48, n & 0xFF, n >> 8, 0x91});
            else expectedDsp.insert(expectedDsp.end(), {0x14, n & 0xFF, n >> 8});
        }
        expectedDsp.push_back(0xD3);
        EXPECT_EQ(dspBytes(), expectedDsp);

        // The mixer with block 1 only, stereo only for a stereo file.
        std::vector<int> expectedMixer;
        if (!c.blocks.empty()) expectedMixer = {0x22400, 0x22500, 0x22422, 0x225FF};
        if (!c.blocks.empty() && c.channels == 2) expectedMixer.insert(expectedMixer.end(), {0x2240E, 0x22522});
        EXPECT_EQ(writtenTo({0x224, 0x225}), expectedMixer);

        // Each block: the controller programmed for its length, at an
        // address whose block does not cross a 64 KiB page.
        const auto programming = dmaProgramming();
        ASSERT_EQ(programming.size(), c.blocks.size());
        std::uint32_t lastAddress = 0;
        for (std::size_t b = 0; b < c.blocks.size(); ++b) {
            const std::vector<Access>& p = programming[b];
            ASSERT_EQ(p.size(), 9u);
            const int n = c.blocks[b] - 1;
            EXPECT_EQ(std::vector<Access>({p[0], p[1], p[2], p[6], p[7], p[8]}),
                      std::vector<Access>({W(0x0A, 5), W(0x0C, 0), W(0x0B, 0x49),
                                           W(0x03, static_cast<std::uint8_t>(n & 0xFF)),
                                           W(0x03, static_cast<std::uint8_t>(n >> 8)), W(0x0A, 1)}));
            EXPECT_EQ(p[3].port, 0x02);
            EXPECT_EQ(p[4].port, 0x02);
            EXPECT_EQ(p[5].port, 0x83);
            lastAddress = std::uint32_t{p[5].value} << 16 | p[4].value << 8 | p[3].value;
            EXPECT_EQ(lastAddress >> 16, (lastAddress + n) >> 16) << "block " << b;
        }
        // The buffer of the last block holds the file's last bytes.
        if (!c.blocks.empty()) {
            const int last = c.blocks.back();
            for (int i = 0; i < last; i += 97)
                EXPECT_EQ(machine.memory.read(lastAddress + static_cast<std::uint32_t>(i)),
                          static_cast<std::uint8_t>(samples[samples.size() - static_cast<std::size_t>(last) + static_cast<std::size_t>(i)]));
        }

        // One end of interrupt, after the last block was acknowledged and
        // before the speaker goes off.
        const auto eoi = std::find(all.begin(), all.end(), W(0x20, 0x20));
        ASSERT_NE(eoi, all.end());
        EXPECT_EQ(std::count(all.begin(), all.end(), W(0x20, 0x20)), 1);
        EXPECT_EQ(*(eoi + 1), W(0x22C, 0xD3));
        const auto& reads = log.accesses;
        std::size_t statusClears = 0, acknowledgements = 0, ends = 0;
        for (const Access& a : reads) {
            statusClears += a.direction == 'R' && a.port == 0x08 && !(a.value & 0x02);
            ends += a.direction == 'R' && a.port == 0x08 && (a.value & 0x02);
            acknowledgements += a.direction == 'R' && a.port == 0x22E;
        }
        EXPECT_EQ(ends, c.blocks.size()) << "each block's end seen once";
        EXPECT_GE(statusClears, c.blocks.size());
        // +0xE is polled by the reset, then read once after each block.
        std::size_t resetPolls = 0;
        for (const Access& a : reads) {
            if (a.direction == 'W' && a.port == 0x22C) break;
            resetPolls += a.direction == 'R' && a.port == 0x22E;
        }
        EXPECT_EQ(acknowledgements - resetPolls, c.blocks.size());
    }
}

TEST_F(PlaybackTest, ChannelOneAndChannelFiveProgramming) {
    const std::string file = test::waveFile({}, std::string(100, '\x80'));
    struct Case {
        const char* blaster;
        std::uint16_t mask, clearFlipFlop, mode, address, page, count, status;
        bool plays;
    };
    const Case cases[] = {
        {"A220 I5 D1 T3", 0x0A, 0x0C, 0x0B, 0x02, 0x83, 0x03, 0x08, true},
        // The card takes its bytes on channel 1: a transfer on 5 never ends.
        {"A220 I5 D5 T3", 0xD4, 0xD8, 0xD6, 0xC4, 0x8B, 0xC6, 0xD0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blaster);
        text.text.clear();
        const machine::Nanoseconds start = host.now();
        EXPECT_EQ(play(file, c.blaster), c.plays);
        const auto programming = dmaProgramming();
        ASSERT_EQ(programming.size(), 1u);
        const std::vector<Access>& p = programming[0];
        // The first buffer lies at the first free byte, 0x1A3C6: page 0x01, 0xA3, 0xC6.
        EXPECT_EQ(p, std::vector<Access>({W(c.mask, 0x05), W(c.clearFlipFlop, 0), W(c.mode, 0x49), W(c.address, 0xC6),
                                          W(c.address, 0xA3), W(c.page, 0x01), W(c.count, 99), W(c.count, 0),
                                          W(c.mask, 0x01)}));
        const bool polledItsStatus = std::any_of(log.accesses.begin(), log.accesses.end(), [&](const Access& a) {
            return a.direction == 'R' && a.port == c.status;
        });
        EXPECT_TRUE(polledItsStatus);
        if (!c.plays) {
            EXPECT_EQ(text.text, "SoundBlaster Card Not Responding!\n");
            // The block's 9.1 ms and the margin of a second.
            const double seconds = static_cast<double>(host.now() - start) / 1e9;
            EXPECT_GT(seconds, 1.0);
            EXPECT_LT(seconds, 1.3);
        }
    }
}

}  // namespace
