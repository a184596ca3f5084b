// The timer chip through its ports: counts as machine time moves, latches
// and read-back, channel 0's interrupts at the rate a program sets, and
// channel 2 gated through port 61h and heard on the speaker.
#include "machine/timer_chip.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/change_counters.h"

namespace machine {
namespace {

struct Played {
    Nanoseconds at;
    std::vector<std::int16_t> frames;
};

class RecordingAudio : public AudioOut {
public:
    void play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) override {
        played.push_back({at, {stereoFrames.begin(), stereoFrames.end()}});
    }
    std::vector<Played> played;
};

struct TimerBench {
    ChangeCounters changes;
    Scheduler scheduler{changes};
    IoBus io;
    InterruptController pic{io};
    RecordingAudio audio;
    PcSpeaker speaker{audio};
    Nanoseconds now = 0;
    std::unique_ptr<TimerChip> timer = std::make_unique<TimerChip>(io, scheduler, pic, speaker, [this] { return now; });

    void advanceTo(Nanoseconds t) {
        now = t;
        scheduler.runDue(now);
    }
    // The count as a program reads it after a latch command.
    std::uint16_t latched(int channel) {
        io.write(0x43, static_cast<std::uint8_t>(channel << 6));
        const std::uint8_t lo = io.read(static_cast<std::uint16_t>(0x40 + channel));
        return static_cast<std::uint16_t>(lo | (io.read(static_cast<std::uint16_t>(0x40 + channel)) << 8));
    }
    void program(int channel, std::uint8_t mode, std::uint16_t count) {
        io.write(0x43, static_cast<std::uint8_t>((channel << 6) | 0x30 | (mode << 1)));
        io.write(static_cast<std::uint16_t>(0x40 + channel), static_cast<std::uint8_t>(count));
        io.write(static_cast<std::uint16_t>(0x40 + channel), static_cast<std::uint8_t>(count >> 8));
    }
};

Nanoseconds cycles(std::uint64_t n) { return TimerChip::timeAfterCycles(0, n); }

TEST(TimerChip, CountsDownInMachineTimeAsEachModeDoes) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::uint16_t count;
        std::uint64_t after;  // cycles
        std::uint16_t shows;
    };
    const Case cases[] = {
        {"mode 0 counts down once", 0, 1000, 300, 700},       {"mode 0 goes on below 0", 0, 1000, 1010, 0xFFF6},
        {"mode 2 loads its count again", 2, 1000, 2300, 700}, {"mode 3 counts by two", 3, 1000, 100, 800},
        {"mode 3 in its second half", 3, 1000, 600, 800},     {"a count of 0 is 65536", 2, 0, 1536, 64000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimerBench b;
        b.program(0, c.mode, c.count);
        b.advanceTo(cycles(c.after));
        EXPECT_EQ(b.latched(0), c.shows);
    }
}

TEST(TimerChip, ALatchHoldsItsCountUntilReadAndReadBackGivesTheStatus) {
    TimerBench b;
    b.program(2, 2, 5000);
    b.io.write(0x43, 0x80);  // latch channel 2
    b.advanceTo(cycles(1000));
    EXPECT_EQ(b.io.read(0x42), 5000 & 0xFF);
    EXPECT_EQ(b.io.read(0x42), 5000 >> 8);
    // Read-back of channel 2's status: output high, lo-hi access, mode 2, loaded.
    b.io.write(0x43, 0xE8);
    EXPECT_EQ(b.io.read(0x42), 0x80 | 0x30 | 0x04);
    // Gate 2 is off (port 61h bit 0): the count stands still.
    EXPECT_EQ(b.latched(2), 5000);
}

TEST(TimerChip, ChannelZeroInterruptsAtTheRateAProgramSets) {
    TimerBench b;
    // The BIOS's rate: 65536 cycles, about 54.9 ms.
    b.advanceTo(cycles(65535));
    EXPECT_EQ(b.pic.requests() & 1, 0);
    b.advanceTo(cycles(65536));
    EXPECT_EQ(b.pic.requests() & 1, 1);
    EXPECT_EQ(b.pic.acknowledge(), 0);
    b.io.write(0x20, 0x20);

    // Reprogrammed to 1193 cycles: each edge is one request, taken or not.
    const Nanoseconds from = b.now;
    b.program(0, 3, 1193);
    int taken = 0;
    for (int step = 1; step <= 1000; ++step) {
        b.advanceTo(from + static_cast<Nanoseconds>(step) * 100'000);
        if (b.pic.acknowledge() == 0) {
            ++taken;
            b.io.write(0x20, 0x20);
        }
    }
    // 100 ms at 1193182 / 1193 Hz.
    EXPECT_EQ(taken, 100);
    b.timer.reset();
    EXPECT_TRUE(b.scheduler.empty());
}

TEST(TimerChip, PortSixtyOneShowsRefreshAndTheOutputOfChannelTwo) {
    TimerBench b;
    // A delay as programs time it: channel 2 in mode 0, gate on, wait for OUT2.
    b.io.write(0x61, 0x01);
    b.program(2, 0, 1193);
    EXPECT_EQ(b.io.read(0x61) & 0x20, 0);
    b.advanceTo(cycles(1192));
    EXPECT_EQ(b.io.read(0x61) & 0x20, 0);
    b.advanceTo(cycles(1193));
    EXPECT_EQ(b.io.read(0x61) & 0x20, 0x20);
    // The refresh bit turns over every 18 cycles.
    const std::uint8_t before = b.io.read(0x61) & 0x10;
    b.advanceTo(cycles(1193 + 18));
    EXPECT_NE(b.io.read(0x61) & 0x10, before);
    EXPECT_EQ(b.io.read(0x61) & 0x0F, 0x01);
}

TEST(TimerChip, TheSpeakerSoundsChannelTwosSquareWaveWhileGateAndDataAreOn) {
    TimerBench b;
    b.program(2, 3, 1193);  // 1000 Hz
    b.advanceTo(10'000'000);
    b.io.write(0x61, 0x03);
    b.advanceTo(210'000'000);
    b.io.write(0x61, 0x00);
    b.advanceTo(400'000'000);
    ASSERT_FALSE(b.audio.played.empty());
    EXPECT_EQ(b.audio.played.front().at, 10'000'000u);
    std::vector<std::int16_t> left;
    for (const Played& p : b.audio.played) {
        for (std::size_t i = 0; i < p.frames.size(); i += 2) left.push_back(p.frames[i]);
    }
    // 200 ms of sound, in pieces that follow on; two edges a period.
    EXPECT_NEAR(static_cast<double>(left.size()), 0.2 * kAudioRateHz, 4);
    int edges = 0;
    for (std::size_t i = 1; i < left.size(); ++i) edges += (left[i] > 0) != (left[i - 1] > 0);
    EXPECT_NEAR(edges, 400, 2);
    // Nothing sounds once the speaker is off.
    const Nanoseconds lastEnd = b.audio.played.back().at + nanosecondsOfFrames(b.audio.played.back().frames.size() / 2);
    EXPECT_LE(lastEnd, 210'000'000u + 1'000'000u);
}

}  // namespace
}  // namespace machine
