// The cross mark and the two icons: exactly the pixels of their figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/dos_services.h"
#include "support/platform_fixture.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"

namespace {

constexpr int kBackground = 7;

class IconsTest : public test::PlatformTest {
protected:
    IconsTest() {
        SetScreenMode(ScreenMode::GraphicsMode);
        FillBox(0, 0, 639, 479, kBackground);
        MouseCommand("Init");
        MouseCommand("Show");
    }
    int at(int x, int y) const { return machine.vga.pixel(x, y); }
};

TEST_F(IconsTest, TheCrossJoinsTheInnerCornersAndLeavesTheEdges) {
    const auto before = machine.changes.count(machine::Change::Pointer);
    DrawCross(200, 75, 20, 20, 0);
    // (201, 76)-(219, 94) and (219, 76)-(201, 94), nothing else.
    for (int y = 60; y <= 110; ++y)
        for (int x = 180; x <= 240; ++x) {
            const bool onCross = y >= 76 && y <= 94 && (x - 201 == y - 76 || 219 - x == y - 76);
            ASSERT_EQ(at(x, y), onCross ? 0 : kBackground) << x << "," << y;
        }
    // Hidden while drawing, shown again.
    EXPECT_EQ(machine.changes.count(machine::Change::Pointer), before + 2);
    EXPECT_TRUE(machine.mouse.pointerVisible());
}

TEST_F(IconsTest, ACrossInTheFaceColourErasesAnEarlierOne) {
    DrawCross(200, 132, 20, 20, 0);
    DrawCross(200, 132, 20, 20, kBackground);
    for (int y = 125; y <= 160; ++y)
        for (int x = 195; x <= 225; ++x) ASSERT_EQ(at(x, y), kBackground) << x << "," << y;
}

// Distance of (px, py) inside the triangle (5, 5), (5, 15), (15, 10): the
// least of its signed distances to the three edges, negative outside.
double insideBy(double px, double py) {
    const double left = px - 5;
    // Upper edge from (5, 5) to (15, 10), lower edge from (5, 15) to (15, 10).
    const double length = std::sqrt(125.0);
    const double upper = (10 * (py - 5) - 5 * (px - 5)) / length;
    const double lower = (10 * (15 - py) - 5 * (px - 5)) / length;
    return std::min({left, upper, lower});
}

TEST_F(IconsTest, ThePlayIconIsASolidTriangleInItsCell) {
    const auto before = machine.changes.count(machine::Change::Pointer);
    DrawPlayIcon(375, 100, 0);
    EXPECT_EQ(machine.changes.count(machine::Change::Pointer), before) << "the pointer is the caller's business";
    for (int y = 90; y <= 130; ++y)
        for (int x = 365; x <= 405; ++x) {
            const double inside = insideBy(x - 375, y - 100);
            if (x == 385 && y == 110) continue;  // the open pixel, checked below
            if (inside >= 0.75) {
                ASSERT_EQ(at(x, y), 0) << "gap at " << x << "," << y;
            } else if (inside < -0.75) {
                ASSERT_EQ(at(x, y), kBackground) << "outside at " << x << "," << y;
            }
        }
    // The five outlines leave the one pixel (x + 10, y + 10) open.
    EXPECT_EQ(at(385, 110), kBackground);
    EXPECT_EQ(at(384, 110), 0);
    EXPECT_EQ(at(386, 110), 0);
    // The three corners.
    EXPECT_EQ(at(380, 105), 0);
    EXPECT_EQ(at(380, 115), 0);
    EXPECT_EQ(at(390, 110), 0);
}

TEST_F(IconsTest, TheStopIconIsTheFilledSquare) {
    const auto before = machine.changes.count(machine::Change::Pointer);
    DrawStopIcon(400, 75, 12);
    EXPECT_EQ(machine.changes.count(machine::Change::Pointer), before);
    for (int y = 65; y <= 105; ++y)
        for (int x = 390; x <= 430; ++x) {
            const bool inSquare = x >= 405 && x <= 415 && y >= 80 && y <= 90;
            ASSERT_EQ(at(x, y), inSquare ? 12 : kBackground) << x << "," << y;
        }
}

}  // namespace
