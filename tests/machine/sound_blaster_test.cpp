// The Sound Blaster card through its ports, playing from the DMA controller
// on the machine's clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machine/machine.h"

namespace {

using machine::Nanoseconds;

// Plays blocks through a whole Machine by port reads and writes alone, and keeps the sound that
// comes out for comparison. A playing test follows one order: resetDsp, mixer settings,
// programDma, then the DSP command that starts the block, because the card draws its bytes from a
// DMA channel that must be ready. runToTerminalCount then moves the machine clock until the
// transfer is over, and the tests compare the elapsed time, the interrupt requests and the
// captured pieces. The cases of a table share one machine, so they clear the captured sound and
// reset the DSP before each block.
struct Capture : machine::AudioOut {
    struct Piece {
        Nanoseconds at;
        std::vector<std::int16_t> frames;
    };
    void play(Nanoseconds at, std::span<const std::int16_t> frames) override {
        // The span is a view of samples owned by the caller, so they are copied into the piece to
        // outlast this call.
        pieces.push_back({at, {frames.begin(), frames.end()}});
    }
    std::size_t frameCount() const {
        std::size_t n = 0;
        // Samples are interleaved left and right, so 200 samples make 100 frames.
        for (const Piece& p : pieces) n += p.frames.size() / 2;
        return n;
    }
    std::vector<Piece> pieces;
};

// Output frame of machine time t, rounded to the nearest.
long long frameOf(Nanoseconds t) { return std::llround(static_cast<long double>(t) * machine::kAudioRateHz / 1e9L); }

// The address is split over three registers: 0xC6 and 0xA3 go to the address port, 0x2 to the page
// port. The longest block here, 20000 bytes, ends before 0x2F1E6, so the 16-bit address never
// wraps within its page.
constexpr std::uint32_t kBuffer = 0x2A3C6;

class SoundBlasterTest : public ::testing::Test {
protected:
    // The audio is attached in the body because `audio` is declared after `m` and is not yet
    // constructed while `m` is being initialised.
    explicit SoundBlasterTest(machine::SoundBlasterSettings settings = {}) : m(settings) { m.attachAudio(&audio); }

    std::uint8_t in(std::uint16_t port) { return m.io.read(port); }
    void out(std::uint16_t port, std::uint8_t value) { m.io.write(port, value); }
    // Sends command and parameter bytes in a row without polling for readiness, which lets a test
    // also write to a busy card.
    void dsp(std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) out(base() + 0xC, b);
    }
    std::uint16_t base() const { return m.soundBlaster.settings().basePort; }
    void wait(Nanoseconds by) { m.advanceTo(m.now() + by); }

    // The 1 ms wait is well beyond the 100 us the answer takes. Reading 0xAA also empties the read
    // buffer for what follows. A failed ASSERT here leaves this helper but not the test that
    // called it.
    void resetDsp() {
        out(base() + 6, 1);
        out(base() + 6, 0);
        wait(1'000'000);
        ASSERT_EQ(in(base() + 0xA), 0xAA);
    }
    // Channel 1 (or 5) single-cycle memory read of `length` bytes at kBuffer.
    void programDma(std::uint32_t length, int channel = 1) {
        // The controller counts one transfer more than its count register holds, so 1000 bytes are
        // programmed as 999. A length of 0 would wrap to 0xFFFF and mean 65536 bytes, so callers
        // pass at least 1.
        const std::uint16_t n = static_cast<std::uint16_t>(length - 1);
        if (channel == 1) {
            // The order matters: the channel is masked while it is changed, the write to 0x0C
            // resets the low/high byte toggle so that the low byte of address and count comes
            // first, and the channel is unmasked last, once everything is set.
            for (auto [port, value] : std::initializer_list<std::pair<std::uint16_t, int>>{
                     {0x0A, 5}, {0x0C, 0}, {0x0B, 0x49}, {0x02, kBuffer & 0xFF}, {0x02, (kBuffer >> 8) & 0xFF},
                     {0x83, kBuffer >> 16}, {0x03, n & 0xFF}, {0x03, n >> 8}, {0x0A, 1}})
                out(port, static_cast<std::uint8_t>(value));
        } else {
            // Channel 5 is the second channel of the second controller, so the same values as for
            // channel 1 go to that controller's ports.
            for (auto [port, value] : std::initializer_list<std::pair<std::uint16_t, int>>{
                     {0xD4, 5}, {0xD8, 0}, {0xD6, 0x49}, {0xC4, kBuffer & 0xFF}, {0xC4, (kBuffer >> 8) & 0xFF},
                     {0x8B, kBuffer >> 16}, {0xC6, n & 0xFF}, {0xC6, n >> 8}, {0xD4, 1}})
                out(port, static_cast<std::uint8_t>(value));
        }
    }
    // Runs the machine event by event until channel 1's terminal count shows
    // or `limit` passes; returns the machine time it showed at, or 0.
    Nanoseconds runToTerminalCount(Nanoseconds limit) {
        const Nanoseconds end = m.now() + limit;
        // Stepping from event to event makes the returned time exact, with no polling interval to
        // blur it. If nothing shows, the clock is left at the last event handled, not moved on to
        // `end`.
        while (m.scheduler.nextEventTime() <= end) {
            m.advanceTo(m.scheduler.nextEventTime());
            // Bit 1 is channel 1's terminal count. Reading the status register clears the terminal
            // count bits, so a later block does not see this one's.
            if (in(0x08) & 0x02) return m.now();
        }
        return 0;
    }

    machine::Machine m;
    Capture audio;
};

// The steps are one continuous session: each expectation depends on the writes and waits before
// it, so the rows cannot be reordered or run singly.
TEST_F(SoundBlasterTest, ResetHandshake) {
    enum Op { Read, Write, Wait };
    struct Step {
        Op op;
        std::uint16_t offset;  // from the base; the wait's length in microseconds for Wait
        std::uint8_t value;    // written, or expected
        const char* what;
    };
    const Step steps[] = {
        {Read, 0xE, 0x7F, "nothing to read at power-on"},
        {Read, 0xC, 0x7F, "ready for a byte"},
        {Write, 0x6, 0, "a 0 alone is no reset"},
        {Wait, 1000, 0, ""},
        {Read, 0xE, 0x7F, "so no answer"},
        {Write, 0x6, 1, "reset starts"},
        {Read, 0xC, 0xFF, "busy while held in reset"},
        {Wait, 10000, 0, ""},
        {Read, 0xE, 0x7F, "no answer while held"},
        {Write, 0x6, 0, "reset ends"},
        {Wait, 99, 0, ""},
        {Read, 0xE, 0x7F, "the answer is not there at once"},
        {Wait, 1, 0, ""},
        {Read, 0xE, 0xFF, "a byte waits 100 us after the 0"},
        {Read, 0xC, 0x7F, "ready again"},
        {Read, 0xA, 0xAA, "the answer"},
        {Read, 0xE, 0x7F, "read buffer empty again"},
        {Read, 0xA, 0xAA, "an empty buffer repeats the last byte"},
    };
    for (const Step& s : steps) {
        switch (s.op) {
            case Read:
                EXPECT_EQ(in(base() + s.offset), s.value) << s.what;
                break;
            case Write:
                out(base() + s.offset, s.value);
                break;
            case Wait:
                // Microseconds become nanoseconds: the waits of 99 and 1 after the reset ends add
                // up to exactly 100000 ns, which pins down when the answer appears.
                wait(s.offset * 1000ull);
                break;
        }
    }
}

TEST_F(SoundBlasterTest, ABlockEndsAfterItsPlayingTime) {
    // 1000000 / (256 - T) bytes a second, halved per channel in stereo.
    struct Case {
        std::uint8_t timeConstant;
        bool stereo;
        bool highSpeed;
        std::uint32_t length;
        // Expected bytes a second over all channels. With T 165 a byte lasts 256 - 165 = 91 us, so
        // 7053 bytes take about 0.642 s.
        double byteRate;
    };
    const Case cases[] = {
        {165, false, false, 7053, 1e6 / 91},  // mono 11025
        {131, false, false, 1, 8000},
        {211, true, true, 7053, 1e6 / 45},   // stereo 11025
        {211, false, true, 20000, 1e6 / 45},  // mono 22050
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "T " << int{c.timeConstant} << " length " << c.length);
        audio.pieces.clear();
        resetDsp();
        out(base() + 4, 0x0E);
        // The write to +4 selects a mixer register and the one to +5 sets it. This comes before
        // the block starts, and it is set for mono too because the previous case may have left
        // stereo on.
        out(base() + 5, c.stereo ? 0x22 : 0x00);
        programDma(c.length);
        dsp({0x40, c.timeConstant, 0xD1});
        // The DSP also takes the length minus one, low byte first: 7053 gives 7052, or 0x1B8C,
        // sent as 0x8C and 0x1B.
        const std::uint8_t lo = (c.length - 1) & 0xFF, hi = ((c.length - 1) >> 8) & 0xFF;
        // In high speed the length is set by 0x48 and the block started by 0x91, while 0x14
        // carries its length and starts the block with its last byte.
        if (c.highSpeed) dsp({0x48, lo, hi, 0x91});
        else dsp({0x14, lo, hi});
        const Nanoseconds start = m.now();

        const Nanoseconds end = runToTerminalCount(10'000'000'000);
        const double seconds = c.length / c.byteRate;
        EXPECT_NEAR(static_cast<double>(end - start) * 1e-9, seconds, 1e-6);
        // The whole request mask is compared, so a request on another line would fail the test as
        // well.
        EXPECT_EQ(m.interruptController.requests(), 1u << 5) << "IRQ 5 raised at the end";
        // The value is dropped; the read is made for its effect, which is to withdraw the card's
        // request.
        in(base() + 0xE);
        EXPECT_EQ(m.interruptController.requests(), 0u) << "and acknowledged by reading +0xE";

        // The sound: as long as the block, from its start, in pieces that follow each other.
        ASSERT_FALSE(audio.pieces.empty());
        const double frames = seconds * 44100;
        // For 7053 bytes at 91 us this expects about 28304 frames, with room for rounding at both
        // ends.
        EXPECT_NEAR(static_cast<double>(audio.frameCount()), frames, 1.5);
        EXPECT_LE(frameOf(audio.pieces.front().at) - frameOf(start), 1);
        long long next = frameOf(audio.pieces.front().at);
        for (const auto& piece : audio.pieces) {
            // Positions are compared in output frames, not nanoseconds, so rounded times do not
            // matter while a gap or overlap of a single frame does.
            EXPECT_EQ(frameOf(piece.at), next);
            next += static_cast<long long>(piece.frames.size() / 2);
        }
    }
}

TEST_F(SoundBlasterTest, TheEndOfBlockInterruptAtThePrimaryController) {
    resetDsp();
    programDma(10);
    dsp({0x40, 165, 0x14, 9, 0});
    ASSERT_NE(runToTerminalCount(1'000'000'000), 0u);
    EXPECT_EQ(in(0x20), 1 << 5) << "IRQ 5 requested";
    EXPECT_EQ(in(0x21) & (1 << 5), 1 << 5) << "and masked, as the BIOS leaves it";
    // -1 means that no unmasked request is pending, even though the request register shows one.
    EXPECT_EQ(m.interruptController.acknowledge(), -1) << "so no processor would take it";
    // Unmasked and taken, it stays in service until the end of interrupt at 0x20.
    out(0x21, 0x00);
    // Acknowledging returns the line number and moves the line from requested to in service.
    EXPECT_EQ(m.interruptController.acknowledge(), 5);
    out(0x20, 0x0B);
    EXPECT_EQ(in(0x20), 1 << 5) << "OCW3 selects the in-service register";
    out(0x20, 0x20);
    // The in-service register is still selected from the 0x0B above, so this 0 shows that the
    // interrupt has ended.
    EXPECT_EQ(in(0x20), 0);
}

TEST_F(SoundBlasterTest, HighSpeedKeepsItsLengthAndTakesNoCommands) {
    resetDsp();
    // The length is sent once, before the loop, and both blocks rely on it.
    dsp({0x40, 211, 0x48, 99, 0});
    for (int block = 0; block < 2; ++block) {
        // A single-cycle transfer uses up its count, so the DMA channel is programmed again for
        // each block although the DSP keeps its length.
        programDma(100);
        dsp({0x91});
        EXPECT_EQ(in(base() + 0xC), 0xFF) << "busy during a high-speed block";
        dsp({0x14, 0, 0});  // ignored
        const Nanoseconds start = m.now();
        const Nanoseconds end = runToTerminalCount(1'000'000'000);
        // 100 bytes at 45 us take 4.5 ms. Had the 0x14 been obeyed, it would have asked for a
        // block of one byte and changed this time.
        EXPECT_NEAR(static_cast<double>(end - start) * 1e-9, 100 * 45e-6, 1e-6) << "block " << block;
        EXPECT_EQ(in(base() + 0xC), 0x7F);
    }
}

TEST_F(SoundBlasterTest, TheSoundFollowsTheBytesTheMixerAndTheSpeaker) {
    // Left bytes at the top, right bytes at the bottom of the range.
    std::vector<std::uint8_t> bytes(2000);
    // Unsigned 8-bit samples rest at 0x80, so 0xFF pulls a side's sum up and 0x00 pulls it down.
    // Left comes first in each stereo pair.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 2 ? 0x00 : 0xFF;
    m.memory.write(kBuffer, bytes);
    struct Case {
        const char* what;
        std::uint8_t outputControl, masterVolume;
        bool speakerOn;
        // A 2 stands for a side that swings between both extremes, as mono does with these bytes.
        int left, right;  // expected sign of each side, 0 for silence
    };
    const Case cases[] = {
        {"stereo", 0x22, 0xFF, true, 1, -1},
        {"mono: every byte on both sides", 0x00, 0xFF, true, 2, 2},
        {"stereo, left side turned down", 0x22, 0x0F, true, 0, -1},
        {"speaker off", 0x22, 0xFF, false, 0, 0},
    };
    for (const Case& c : cases) {
        audio.pieces.clear();
        resetDsp();
        out(base() + 4, 0x0E);
        out(base() + 5, c.outputControl);
        out(base() + 4, 0x22);
        out(base() + 5, c.masterVolume);
        programDma(2000);
        dsp({0x40, 211});
        if (c.speakerOn) dsp({0xD1});
        // 0xCF and 0x07 make 0x07CF, or 1999, for the 2000 bytes programmed into the DMA
        // controller.
        dsp({0x48, 0xCF, 0x07, 0x91});
        ASSERT_NE(runToTerminalCount(1'000'000'000), 0u) << c.what;
        long long sums[2] = {0, 0};
        bool alternates = false;
        for (const auto& piece : audio.pieces)
            for (std::size_t i = 0; i + 1 < piece.frames.size(); i += 2) {
                sums[0] += piece.frames[i];
                sums[1] += piece.frames[i + 1];
                // The previous frame's sample of the same side lies two places back. A piece's
                // first frame has none, hence the check on i.
                alternates |= i >= 2 && piece.frames[i] != piece.frames[i - 2];
            }
        for (int side = 0; side < 2; ++side) {
            const int expected = side == 0 ? c.left : c.right;
            const int sign = sums[side] > 0 ? 1 : sums[side] < 0 ? -1 : 0;
            // Mono alternates between both extremes on each side.
            EXPECT_EQ(expected == 2 ? (alternates ? 2 : sign) : sign, expected) << c.what << " side " << side;
        }
    }
}

TEST_F(SoundBlasterTest, ATransferTheCardCannotTakeNeverEnds) {
    struct Case {
        const char* what;
        int channel;
        bool maskAfter;
    };
    const Case cases[] = {
        {"programmed on channel 5", 5, false},
        {"channel 1 masked", 1, true},
    };
    for (const Case& c : cases) {
        audio.pieces.clear();
        resetDsp();
        programDma(1000, c.channel);
        // programDma leaves the channel unmasked, so it is masked again here, before the DSP is
        // told to start.
        if (c.maskAfter) out(0x0A, 0x05);
        // 0xE7 and 0x03 make 999, that is 1000 bytes. A running block would be over after 91 ms,
        // far inside the ten seconds allowed below.
        dsp({0x40, 165, 0xD1, 0x14, 0xE7, 0x03});
        EXPECT_EQ(runToTerminalCount(10'000'000'000), 0u) << c.what;
        // runToTerminalCount looks at channel 1 alone, so the second controller's status is read
        // here to show that channel 5 did not finish either.
        EXPECT_EQ(in(0xD0), 0) << c.what;
        EXPECT_EQ(m.interruptController.requests(), 0u) << c.what;
        EXPECT_TRUE(audio.pieces.empty()) << c.what;
    }
    // Unmasked at last, the waiting card takes its bytes and finishes.
    out(0x0A, 0x01);
    const Nanoseconds start = m.now();
    const Nanoseconds end = runToTerminalCount(10'000'000'000);
    ASSERT_NE(end, 0u);
    // The block needs 91 ms once it runs. The 20 ms of tolerance allows for the card not resuming
    // at the very moment of the unmasking.
    EXPECT_NEAR(static_cast<double>(end - start) * 1e-9, 1000 * 91e-6, 0.02);
}

TEST_F(SoundBlasterTest, AResetStopsTheBlock) {
    resetDsp();
    programDma(1000);
    dsp({0x40, 165, 0xD1, 0x14, 0xE7, 0x03});
    // 20 ms is well inside the 91 ms block, so the reset arrives while sound is playing.
    wait(20'000'000);
    out(base() + 6, 1);
    out(base() + 6, 0);
    EXPECT_EQ(runToTerminalCount(10'000'000'000), 0u);
    EXPECT_EQ(in(base() + 0xA), 0xAA);
}

TEST_F(SoundBlasterTest, MixerRegistersAndTheirReset) {
    struct Step {
        std::uint8_t index;
        // An int, so that -1 lies outside the values a byte can have.
        int write;  // -1: read only
        std::uint8_t expected;
    };
    // The values written first differ from those expected after the reset, 0xFF against 0x99 for
    // example, so a reset that did nothing would show.
    const Step steps[] = {
        {0x22, 0xFF, 0xFF}, {0x0E, 0x22, 0x22}, {0x04, 0x35, 0x35},
        {0x00, 0x00, 0x00},  // the reset
        {0x22, -1, 0x99},    {0x0E, -1, 0x00}, {0x04, -1, 0x99},
    };
    for (const Step& s : steps) {
        out(base() + 4, s.index);
        if (s.write >= 0) out(base() + 5, static_cast<std::uint8_t>(s.write));
        EXPECT_EQ(in(base() + 5), s.expected) << "register " << int{s.index};
    }
}

class MovedSoundBlasterTest : public SoundBlasterTest {
protected:
    // The settings are whether the card is present, its base port and its DMA channel.
    MovedSoundBlasterTest() : SoundBlasterTest({true, 0x240, 1}) {}
};

TEST_F(MovedSoundBlasterTest, TheCardAnswersAtItsOwnBase) {
    EXPECT_EQ(in(0x22E), 0xFF) << "nothing at 0x220";
    EXPECT_EQ(in(0x24E), 0x7F);
    // The helper works from base(), so this repeats the handshake at 0x246 and 0x24A.
    resetDsp();
}

TEST(AbsentSoundBlasterTest, NothingAnswers) {
    // The settings still name a base port, yet with the first one false the reads there give 0xFF,
    // as from a port nobody answers.
    machine::Machine m({false, 0x220, 1});
    m.io.write(0x226, 1);
    m.io.write(0x226, 0);
    m.advanceTo(10'000'000);
    const std::uint16_t cardPorts[] = {0x224, 0x225, 0x22A, 0x22C, 0x22E};
    for (std::uint16_t port : cardPorts) EXPECT_EQ(m.io.read(port), 0xFF);
    // An absent card gives an empty text, whatever port and channel its settings hold.
    EXPECT_EQ(machine::blasterValue(m.soundBlaster.settings()), "");
    EXPECT_EQ(machine::blasterValue({true, 0x240, 3}), "A240 I5 D3 T3");
}

}  // namespace
