// The built-in code page 437 character set made by charset-maker.
#include <gtest/gtest.h>

#include <bit>

#include "machine/vga.h"

namespace {

std::uint8_t row(int code, int y) {
    return machine::kCharacterSet[code * 16 + y];
}

bool hasInk(int code, int x, int y) {
    return (row(code, y) >> (7 - x)) & 1;
}

int inkCount(int code) {
    int pixels = 0;
    for (int y = 0; y < 16; ++y) pixels += std::popcount(row(code, y));
    return pixels;
}

TEST(CharsetTest, BlanksAndFullBlock) {
    for (int code : {0x00, 0x20, 0xFF})
        EXPECT_EQ(inkCount(code), 0) << "code " << code;
    for (int y = 0; y < 16; ++y) EXPECT_EQ(row(0xDB, y), 0xFF) << "row " << y;
    EXPECT_GT(inkCount('A'), 10);
    EXPECT_GT(inkCount(0xC7), 10);  // accented capital from the upper half
}

TEST(CharsetTest, ShadesGetDarker) {
    EXPECT_GT(inkCount(0xB0), 0);
    EXPECT_LT(inkCount(0xB0), inkCount(0xB1));
    EXPECT_LT(inkCount(0xB1), inkCount(0xB2));
    EXPECT_LT(inkCount(0xB2), 16 * 8);
}

// Lines of box-drawing characters reach exactly the cell edges they leave by,
// so that neighbouring cells join.
TEST(CharsetTest, BoxDrawingReachesTheEdges) {
    struct Case {
        int code;
        bool top, bottom, left, right;
    };
    const Case cases[] = {
        {0xB3, true, true, false, false},  {0xC4, false, false, true, true}, {0xC5, true, true, true, true},
        {0xDA, false, true, false, true},  {0xD9, true, false, true, false}, {0xBA, true, true, false, false},
        {0xCD, false, false, true, true},  {0xC9, false, true, false, true}, {0xCE, true, true, true, true},
    };
    for (const Case& c : cases) {
        bool top = false, bottom = false, left = false, right = false;
        for (int x = 0; x < 8; ++x) {
            top = top || hasInk(c.code, x, 0);
            bottom = bottom || hasInk(c.code, x, 15);
        }
        for (int y = 0; y < 16; ++y) {
            left = left || hasInk(c.code, 0, y);
            right = right || hasInk(c.code, 7, y);
        }
        EXPECT_EQ(top, c.top) << "code " << c.code;
        EXPECT_EQ(bottom, c.bottom) << "code " << c.code;
        EXPECT_EQ(left, c.left) << "code " << c.code;
        EXPECT_EQ(right, c.right) << "code " << c.code;
    }
    // A horizontal line continues straight into the next cell on the same row.
    bool fullRow = false;
    for (int y = 0; y < 16; ++y) fullRow = fullRow || row(0xC4, y) == 0xFF;
    EXPECT_TRUE(fullRow);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(row(0xB3, 0), row(0xB3, y)) << "row " << y;
    // Single lines leave every character at the same place: a corner or a
    // crossing under a vertical line meets it.
    for (int code : {0xC5, 0xDA, 0xC2, 0xBF})
        EXPECT_EQ(row(code, 0) | row(code, 15), row(0xB3, 0)) << "code " << code;
    for (int code : {0xC5, 0xDA, 0xC3, 0xC0})
        for (int y = 0; y < 16; ++y) EXPECT_EQ(hasInk(code, 7, y), hasInk(0xC4, 7, y)) << "code " << code;
}

}  // namespace
