// Text and number conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "support/platform_fixture.h"

namespace {

// Checks the number and text helpers one by one against tables of inputs, and TextToNumber and
// ToInteger also as the chain that turns a settings line into a 16-bit integer. Text that is no
// number gives 0 without failing, while a number outside 16 bits fails with Overflow.
// test::failureOf runs a call and hands back its failure, or nullopt when there was none, so both
// outcomes are compared as plain values.
TEST(ConversionsTest, TextToNumberReadsTheLeadingNumber) {
    struct Case {
        std::string text;
        double value;
    };
    const std::vector<Case> cases = {
        {"&H220", 544},
        {"&h220", 544},
        {"  &H1f", 31},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&H", 0},
        {"&Hg", 0},
        {"  15abc", 15},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"7.5", 7.5},
        {"-3", -3},
        {"+4", 4},
        {"-", 0},
        {"- 5", 0},
        {".5", 0.5},
        {"5.", 5},
        {"5.25.3", 5.25},
        {"1E3", 1},
        {"-0", 0},
        {"\t9", 9},
        {"0.1", static_cast<double>(0.1f)},
        {"16777217", 16777216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Exact comparison works because the results carry single precision: 0.1 is expected as
        // the nearest float, and 16777217, which needs 25 bits, becomes 16777216.
        EXPECT_EQ(TextToNumber(c.text), c.value);
    }
    // -0.0 compares equal to 0, so the table cannot tell them apart and the sign bit is looked at
    // directly.
    EXPECT_FALSE(std::signbit(TextToNumber("-0.0")));
}

TEST(ConversionsTest, ToIntegerRoundsHalvesToEvenWithinSixteenBits) {
    struct Case {
        double value;
        std::optional<std::int16_t> result;  // nullopt: "Overflow"
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The range is checked on the rounded value: 32767.4 becomes 32767 and fits, 32767.5 goes to
    // the even 32768 and overflows, while -32768.5 goes to the even -32768 and still fits.
    const std::vector<Case> cases = {
        {7.5, 8},           {6.5, 6},           {0.5, 0},          {1.5, 2},      {-2.5, -2},
        {-3.5, -4},         {2.4999, 2},        {2.5001, 3},       {-0.4, 0},     {32767.4, 32767},
        {32767.5, std::nullopt},                {-32768.5, -32768}, {-32768.6, std::nullopt},
        {40000, std::nullopt}, {nan, std::nullopt}, {infinity, std::nullopt}, {-infinity, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::int16_t result = 0;
        // The result is carried out of the lambda by reference and is looked at only when no
        // failure came back.
        const std::optional<Failure> failure = test::failureOf([&] { result = ToInteger(c.value); });
        if (c.result) {
            EXPECT_EQ(failure, std::nullopt);
            EXPECT_EQ(result, *c.result);
        } else {
            EXPECT_EQ(failure, Failure::Overflow);
        }
    }
}

TEST(ConversionsTest, SettingLinesBecomeIntegers) {
    struct Case {
        std::string line;
        std::int16_t value;
    };
    const std::vector<Case> cases = {{"7.5", 8}, {"6.5", 6}, {"12abc", 12}, {"", 0},
                                     {"&H220", 544}, {" 15", 15}, {"-1", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ToInteger(TextToNumber(c.line)), c.value);
    }
    EXPECT_EQ(test::failureOf([] { ToInteger(TextToNumber("99999")); }), Failure::Overflow);
    // Sixty nines are beyond any built-in integer type, so the range has to be checked before the
    // value is converted.
    EXPECT_EQ(test::failureOf([] { ToInteger(TextToNumber(std::string(60, '9'))); }), Failure::Overflow);
}

TEST(ConversionsTest, CheckedIntegerKeepsSixteenBits) {
    // Both ends of the range pass unchanged, and one step beyond either of them fails.
    EXPECT_EQ(CheckedInteger(32767L), 32767);
    EXPECT_EQ(CheckedInteger(-32768L), -32768);
    EXPECT_EQ(test::failureOf([] { CheckedInteger(32768L); }), Failure::Overflow);
    EXPECT_EQ(test::failureOf([] { CheckedInteger(-32769L); }), Failure::Overflow);
}

TEST(ConversionsTest, TextOperations) {
    // A number that is not negative gets a blank where the minus sign would stand.
    EXPECT_EQ(NumberToText(12), " 12");
    EXPECT_EQ(NumberToText(0), " 0");
    EXPECT_EQ(NumberToText(-3), "-3");
    EXPECT_EQ(NumberToText(-32768), "-32768");

    // The characters just outside a to z and A to Z show that the range is exact; below, bytes
    // above 0x7F stay as they are.
    EXPECT_EQ(UpperCase("abc xyz{`@AZ"), "ABC XYZ{`@AZ");
    EXPECT_EQ(UpperCase("\x84\x94\xe1"), "\x84\x94\xe1");

    struct Case {
        std::string text;
        std::string needle;
        std::int16_t position;
    };
    // Positions count from 1 and 0 means not found. An empty needle is found at 1, except in an
    // empty text, where the answer is 0.
    const std::vector<Case> cases = {
        {"hello", "ll", 3}, {"hello", "x", 0}, {"aaa", "aa", 1}, {"hello", "hello!", 0},
        {"hello", "", 1},   {"", "", 0},       {"", "a", 0},     {"A220 I5 D1", "D", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.needle);
        EXPECT_EQ(FindText(c.text, c.needle), c.position);
    }
}

}  // namespace
