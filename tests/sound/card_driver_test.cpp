// The BLASTER setting, the DSP reset and the bounded write to the DSP.
#include "sound/card_driver.h"

#include <gtest/gtest.h>

#include "platform/machine_services.h"
#include "sound/text_lines.h"
#include "support/platform_fixture.h"
#include "support/saved_variable.h"

namespace {

using machine::kNanosecondsPerSecond;

class CardTest : public test::PlatformTest {
protected:
    CardTest() { runtime->textCapture = &text; }
    double secondsSince(machine::Nanoseconds start) { return static_cast<double>(host.now() - start) / kNanosecondsPerSecond; }

    test::TextLines text;
};

TEST_F(CardTest, ReadBlasterSetting) {
    constexpr std::int16_t kUnchanged = 99;
    struct Case {
        std::optional<std::string> value;
        std::int16_t result;
        std::int16_t channel;
    };
    const Case cases[] = {
        {"A220 I5 D1 H5 P330 T6", 0x220, 1},
        {"a220 i5 d1", 0x220, 1},
        {"A240 D5", 0x240, 5},
        {"A22", 0x22, 0},  // only two digits; no "D", and "A22" gives channel 0
        {"ACB D1", -1, kUnchanged},
        {"I5 D1", 0, kUnchanged},  // no "A": "I5 " gives no hexadecimal digits
        {"D1 I5", 0xD1, 1},        // no "A": "D1 " gives port 0xD1
        {"A220 D8", -2, 8},
        {"A220 D-1", -2, -1},
        {"A220 D99999", -2, kUnchanged},  // too large for 16 bits: a bad channel, no overflow
        {"A220 I5", 0x220, 0},            // no "D": the whole value gives 0
        {"D1 A220", 0x220, 1},
        {"AXYZ D1", 0, kUnchanged},
        {"", 0, kUnchanged},
        {std::nullopt, 0, kUnchanged},
    };
    for (const Case& c : cases) {
        runtime->environment.set("BLASTER", c.value);
        SbDmaChannel = kUnchanged;
        EXPECT_EQ(ReadBlasterSetting(), c.result) << c.value.value_or("(unset)");
        EXPECT_EQ(SbDmaChannel, c.channel) << c.value.value_or("(unset)");
    }
}

TEST_F(CardTest, ResetDspAnswersOrGivesUpAfterASecond) {
    SbPortBase = 0x220;
    EXPECT_TRUE(ResetDsp());

    // Nothing at 0x240: every port reads 0xFF, and the byte read is not 0xAA.
    SbPortBase = 0x240;
    EXPECT_FALSE(ResetDsp());

    // A card at 0x250 that never raises bit 7 of +0xE.
    machine::PortClaim stuckCard =
        machine.io.claim(0x250, 16, [](std::uint16_t) -> std::uint8_t { return 0x00; }, nullptr);
    SbPortBase = 0x250;
    const machine::Nanoseconds start = host.now();
    EXPECT_FALSE(ResetDsp());
    EXPECT_GT(secondsSince(start), 1.0);
    EXPECT_LT(secondsSince(start), 1.2);
}

TEST_F(CardTest, ADspThatStaysBusyEndsTheShell) {
    SbPortBase = 0x220;
    ASSERT_TRUE(ResetDsp());
    WriteDsp(0xD1);
    // Held in reset, the DSP never takes a byte.
    PortWrite(0x226, 1);
    const machine::Nanoseconds start = host.now();
    EXPECT_THROW(WriteDsp(0xD3), ProgramEnd);
    EXPECT_EQ(text.text, "SoundBlaster Card Not Responding!\n");
    // Longer than the longest block the shell sends plays (1.8 s), and a margin.
    EXPECT_GT(secondsSince(start), 2.8);
    EXPECT_LT(secondsSince(start), 3.0);
}

}  // namespace
