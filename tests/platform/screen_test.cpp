// Screen modes and drawing primitives, checked pixel by pixel.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/dos_services.h"
#include "support/platform_fixture.h"

namespace {

// Every test draws on the 640 by 480 graphics screen and reads the result back from machine.vga.
// googletest builds a new fixture for each test, so the constructor puts each one in the graphics
// mode first. Most checks compare the full set, or the count, of pixels in one colour, so a stray
// pixel fails as surely as a missing one. Tests that draw several cases in one colour call
// ClearScreen between them, or the pixels of the last case would be counted again.
class ScreenTest : public test::PlatformTest {
protected:
    ScreenTest() { SetScreenMode(ScreenMode::GraphicsMode); }
    int at(int x, int y) const { return machine.vga.pixel(x, y); }
    // The set of pixels of colour `c` on the whole screen.
    std::set<std::pair<int, int>> pixelsOf(int c) const {
        // The set sorts and compares by value, so expected points may be listed in any order. For
        // colour 0 it can hold 307,200 entries.
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) == c) found.emplace(x, y);
        return found;
    }
};

TEST_F(ScreenTest, SameModeKeepsTheScreenOtherModeClearsIt) {
    FillBox(10, 10, 20, 20, 4);
    SetTextCursor(5, 7);
    SetScreenMode(ScreenMode::GraphicsMode);
    EXPECT_EQ(at(15, 15), 4);
    EXPECT_EQ(runtime->cursorRow, 5);

    // Colour 3 and the cursor at 5,7 differ from the values expected after a mode change, so the
    // checks below show a real reset.
    SetTextColour(3);
    // The way through another mode is needed: asking for the mode already set keeps the picture
    // and the cursor, as checked above.
    SetScreenMode(ScreenMode::LowResolutionMode);
    SetScreenMode(ScreenMode::GraphicsMode);
    EXPECT_TRUE(pixelsOf(0).size() == 640u * 480u);
    EXPECT_EQ(runtime->cursorRow, 1);
    EXPECT_EQ(runtime->cursorColumn, 1);
    EXPECT_EQ(runtime->textColour, 15);
}

TEST_F(ScreenTest, ClearScreenKeepsTheTextColour) {
    // A mode change sets colour 15, so 9 shows whether clearing resets the colour too.
    SetTextColour(9);
    FillBox(0, 0, 639, 479, 2);
    SetTextCursor(3, 3);
    ClearScreen();
    EXPECT_EQ(pixelsOf(0).size(), 640u * 480u);
    EXPECT_EQ(runtime->textColour, 9);
    EXPECT_EQ(runtime->cursorRow, 1);
}

TEST_F(ScreenTest, LinesIncludeBothEndsInEitherDirection) {
    struct Case {
        std::int16_t x1, y1, x2, y2;
        std::set<std::pair<int, int>> expected;
    };
    // The second case is the first with its ends exchanged and must give the same pixels. The last
    // has both ends on one point and still draws it.
    const std::vector<Case> cases = {
        {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {6, 5, 2, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {3, 9, 3, 6, {{3, 6}, {3, 7}, {3, 8}, {3, 9}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {5, 5, 5, 5, {{5, 5}}},
    };
    for (const Case& c : cases) {
        ClearScreen();
        DrawLine(c.x1, c.y1, c.x2, c.y2, 14);
        EXPECT_EQ(pixelsOf(14), c.expected) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST_F(ScreenTest, PatternCountsFromTheFirstPointDrawn) {
    // A vertical line keeps its first point: bit 15 lands on y1 whether the
    // line runs down or up.
    DrawLine(10, 100, 10, 115, 15, static_cast<std::int16_t>(0x8001));
    // The line is 16 pixels long, one for each bit. 0x8001 has just bits 15 and 0 set, so the
    // first pixel, y 100, and the sixteenth, y 115, are drawn.
    EXPECT_EQ(pixelsOf(15), (std::set<std::pair<int, int>>{{10, 100}, {10, 115}}));
    ClearScreen();
    DrawLine(10, 115, 10, 100, 15, static_cast<std::int16_t>(0xC000));
    // Bits 15 and 14 stand for the first two points. Drawn upwards from 115, these are 115 and
    // 114.
    EXPECT_EQ(pixelsOf(15), (std::set<std::pair<int, int>>{{10, 115}, {10, 114}}));
    // x1 > x2 swaps the points, so the pattern starts at the left end.
    ClearScreen();
    DrawLine(20, 3, 5, 3, 15, static_cast<std::int16_t>(0x8000));
    EXPECT_EQ(pixelsOf(15), (std::set<std::pair<int, int>>{{5, 3}}));
    // A zero bit leaves what was there; the pattern repeats every 16 pixels.
    ClearScreen();
    FillBox(0, 0, 40, 0, 2);
    DrawLine(0, 0, 40, 0, 15, static_cast<std::int16_t>(0x8000));
    EXPECT_EQ(pixelsOf(15), (std::set<std::pair<int, int>>{{0, 0}, {16, 0}, {32, 0}}));
    EXPECT_EQ(at(1, 0), 2);
}

TEST_F(ScreenTest, FillBoxTakesEitherCornerOrderAndClips) {
    FillBox(12, 8, 10, 6, 5);
    // Both corners belong to the box: x 10-12 by y 6-8 is 3 by 3 pixels.
    EXPECT_EQ(pixelsOf(5).size(), 9u);
    EXPECT_EQ(at(10, 6), 5);
    EXPECT_EQ(at(12, 8), 5);
    ClearScreen();
    FillBox(-5, -5, 1, 1, 6);
    FillBox(630, 470, 700, 500, 6);
    // Clipping leaves x and y 0-1 of the first box, 4 pixels, and x 630-639 by y 470-479 of the
    // second, 100 pixels.
    EXPECT_EQ(pixelsOf(6).size(), 4u + 100u);
}

TEST_F(ScreenTest, FloodFillWithoutBorderFillsOverOtherColours) {
    DrawLine(100, 100, 200, 100, 4);
    FillBox(300, 300, 310, 310, 9);
    FloodFill(1, 1, 3);
    EXPECT_EQ(pixelsOf(3).size(), 640u * 480u);
}

TEST_F(ScreenTest, FloodFillStopsAtTheBorderColour) {
    // A closed frame in colour 4 with colour 2 inside it.
    DrawLine(50, 50, 60, 50, 4);
    DrawLine(50, 60, 60, 60, 4);
    DrawLine(50, 50, 50, 60, 4);
    DrawLine(60, 50, 60, 60, 4);
    FillBox(52, 52, 53, 53, 2);
    FloodFill(55, 55, 7, 4);
    EXPECT_EQ(at(52, 52), 7);
    EXPECT_EQ(at(59, 59), 7);
    EXPECT_EQ(at(50, 50), 4);
    EXPECT_EQ(at(49, 49), 0);
    // Inside the frame lie x and y 51-59, so 9 by 9 pixels. The small box in colour 2 counts among
    // them, as only colour 4 stops this fill.
    EXPECT_EQ(pixelsOf(7).size(), 81u);
    // Starting on the border, or off the screen, does nothing.
    FloodFill(50, 55, 1, 4);
    FloodFill(-1, 5, 1);
    FloodFill(640, 5, 1);
    EXPECT_TRUE(pixelsOf(1).empty());
}

// The wall at x = 2 runs from y 0 to 478 and is open at the bottom; the one at x = 4 runs from 1
// to 479 and is open at the top. The fill must go down one passage and up the next, through 319
// walls, which would be very deep for a fill that called itself for each pixel.
TEST_F(ScreenTest, FloodFillOfAWholeScreenLabyrinthDoesNotOverflow) {
    // Vertical walls with alternating gaps make one long winding region.
    for (std::int16_t x = 2; x < 640; x += 2)
        DrawLine(x, (x / 2) % 2 ? std::int16_t{0} : std::int16_t{1}, x, (x / 2) % 2 ? std::int16_t{478} : std::int16_t{479}, 8);
    FloodFill(0, 0, 5, 8);
    // The top of the last column is reached only after the gap in every wall.
    EXPECT_EQ(at(639, 0), 5);
    EXPECT_EQ(at(1, 479), 5);
}

TEST_F(ScreenTest, ColoursOutsideThePaletteAreIllegal) {
    // -1 and 16 lie just outside the legal range 0-15.
    for (std::int16_t colour : {std::int16_t{-1}, std::int16_t{16}, std::int16_t{255}}) {
        EXPECT_EQ(test::failureOf([&] { DrawLine(0, 0, 1, 1, colour); }), Failure::IllegalFunctionCall);
        EXPECT_EQ(test::failureOf([&] { FillBox(0, 0, 1, 1, colour); }), Failure::IllegalFunctionCall);
        EXPECT_EQ(test::failureOf([&] { FloodFill(0, 0, colour); }), Failure::IllegalFunctionCall);
        EXPECT_EQ(test::failureOf([&] { SetTextColour(colour); }), Failure::IllegalFunctionCall);
    }
    // The fill colour 3 is legal here, so the failure comes from the border colour.
    EXPECT_EQ(test::failureOf([&] { FloodFill(0, 0, 3, 16); }), Failure::IllegalFunctionCall);
}

}  // namespace
