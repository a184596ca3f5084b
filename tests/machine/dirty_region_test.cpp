// The display's record of what changed since the host last showed it: the
// rows and spans written, the rectangles a host sends, and the marks each
// way of writing the display memory leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/dirty_region.h"
#include "machine/vga.h"

namespace {

using machine::DirtyRegion;
using machine::PixelRect;
using machine::Vga;
using machine::VideoMode;

// Writes the rectangles as text, such as "{5,7 1x1}" for left, top, width and height, so that a
// failed comparison prints both lists in full. The order of the rectangles counts in the
// comparison, and an empty list gives an empty string.
std::string describe(const std::vector<PixelRect>& rects) {
    std::string text;
    for (const PixelRect& r : rects) {
        text += '{';
        text += std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
                std::to_string(r.height);
        text += '}';
    }
    return text;
}

// Each case starts from an empty 640 x 480 region, makes its writes in order and compares the
// rectangles that result. The region keeps one span a row: writes at 0-9 and 600-609 on the same
// rows come back 610 wide, with the unwritten gap included. Rows join when their spans overlap or
// merely touch, as 0-3 above 4-7 does, and the joined rectangle covers both spans.
TEST(DirtyRegionTest, WritesBecomeRectanglesOfTheirRows) {
    struct Case {
        const char* name;
        std::vector<PixelRect> writes;  // a 1 x 1 write stands for add(x, y)
        std::vector<PixelRect> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"one pixel", {{5, 7, 1, 1}}, {{5, 7, 1, 1}}},
        {"pixels on one row join", {{5, 7, 1, 1}, {9, 7, 1, 1}}, {{5, 7, 5, 1}}},
        {"a box", {{10, 20, 30, 5}}, {{10, 20, 30, 5}}},
        {"rows apart stay apart", {{0, 0, 4, 2}, {0, 10, 4, 2}}, {{0, 0, 4, 2}, {0, 10, 4, 2}}},
        {"rows that follow with spans that touch join", {{0, 0, 4, 1}, {4, 1, 4, 1}}, {{0, 0, 8, 2}}},
        {"a diagonal line is one rectangle", {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}, {3, 3, 1, 1}}, {{0, 0, 4, 4}}},
        {"side by side on the same rows share one span", {{0, 0, 10, 3}, {600, 0, 10, 3}}, {{0, 0, 610, 3}}},
        {"clipped to the picture", {{-5, -5, 10, 10}, {635, 475, 10, 10}}, {{0, 0, 5, 5}, {635, 475, 5, 5}}},
        {"wholly outside is nothing", {{640, 0, 5, 5}, {0, -9, 5, 5}}, {}},
    };
    for (const Case& c : cases) {
        DirtyRegion region;
        region.resize(640, 480);
        for (const PixelRect& w : c.writes) {
            // Only a single pixel at coordinates of 0 or more takes the point overload. Anything
            // larger or starting at a negative coordinate goes through the rectangle overload,
            // which clips: 10 x 10 at (-5, -5) leaves 5 x 5 at (0, 0).
            if (w.width == 1 && w.height == 1 && w.left >= 0 && w.top >= 0) region.add(w.left, w.top);
            else region.add(w);
        }
        EXPECT_EQ(describe(region.rectangles()), describe(c.expected)) << c.name;
        EXPECT_EQ(region.empty(), c.expected.empty()) << c.name;
    }
}

TEST(DirtyRegionTest, ManyScatteredChangesAreSentAsTheirBounds) {
    DirtyRegion region;
    region.resize(640, 480);
    // Seven rows between pixels keep them from joining, so twice the limit of separate rectangles
    // would result. The last pixel is on row 7 * (2 * limit - 1), which stays inside the 480 rows
    // only while the limit is at most 34; a larger limit needs a smaller step here.
    for (int row = 0; row < 2 * static_cast<int>(DirtyRegion::kMostRectangles); ++row) region.add(row * 3, row * 7);
    const std::vector<PixelRect> rects = region.rectangles();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], region.bounds());
    EXPECT_EQ(rects[0].top, 0);
    // The bottom is exclusive, hence the 1 added to the last pixel's row.
    EXPECT_EQ(rects[0].bottom(), 7 * (2 * static_cast<int>(DirtyRegion::kMostRectangles) - 1) + 1);

    // Exactly the most is still sent one by one.
    DirtyRegion few;
    few.resize(640, 480);
    // A step of two leaves one unwritten row between pixels, which is enough to keep them apart.
    for (int i = 0; i < static_cast<int>(DirtyRegion::kMostRectangles); ++i) few.add(0, i * 2);
    EXPECT_EQ(few.rectangles().size(), DirtyRegion::kMostRectangles);
}

TEST(DirtyRegionTest, ClearForgetsEverythingAndResizeStartsEmpty) {
    DirtyRegion region;
    region.resize(640, 480);
    region.addAll();
    EXPECT_EQ(region.bounds(), (PixelRect{0, 0, 640, 480}));
    region.clear();
    EXPECT_TRUE(region.empty());
    EXPECT_TRUE(region.rectangles().empty());
    // No resize comes between the clear and this write, so it shows that clearing drops the marks
    // but keeps the picture's size. The mark it leaves is then there for the resize to discard.
    region.add(3, 4);
    EXPECT_EQ(region.bounds(), (PixelRect{3, 4, 1, 1}));
    region.resize(320, 200);
    EXPECT_TRUE(region.empty());
    region.addAll();
    EXPECT_EQ(region.bounds(), (PixelRect{0, 0, 320, 200}));
}

// Each way of writing the display marks what it wrote, and a write that
// changes nothing marks nothing.
TEST(VgaChangesTest, EveryWriteMarksWhatItChanged) {
    // The write is a plain function pointer, so the lambdas in the table can't capture anything;
    // each works only on the display passed to it.
    struct Case {
        const char* name;
        VideoMode mode;
        void (*write)(Vga&);
        PixelRect expected;  // empty: nothing marked
    };
    // Expected rectangles are in pixels for text modes too. A cell is 8 x 16, so row 24, column 79
    // begins at x = 79 * 8 = 632 and y = 24 * 16 = 384.
    const std::vector<Case> cases = {
        {"a pixel", VideoMode::Graphics640x480, [](Vga& v) { v.setPixel(100, 50, 4); }, {100, 50, 1, 1}},
        {"a pixel in its own colour", VideoMode::Graphics640x480, [](Vga& v) { v.setPixel(100, 50, 0); }, {}},
        {"the last pixel", VideoMode::Graphics320x200, [](Vga& v) { v.setPixel(319, 199, 2); }, {319, 199, 1, 1}},
        {"a text cell", VideoMode::Text80x25, [](Vga& v) { v.setCell(24, 79, {'x', 0x1F}); }, {632, 384, 8, 16}},
        {"a scroll", VideoMode::Text80x25, [](Vga& v) { v.scrollText(); }, {0, 0, 640, 400}},
        {"a clear", VideoMode::Graphics640x480, [](Vga& v) { v.clear(); }, {0, 0, 640, 480}},
        {"a new mode", VideoMode::Text80x25, [](Vga& v) { v.setMode(VideoMode::Graphics320x200); }, {0, 0, 320, 200}},
        {"the whole frame", VideoMode::Graphics640x480, [](Vga& v) { v.pixelsForWriting()[7] = 1; }, {0, 0, 640, 480}},
        {"a written part", VideoMode::Graphics640x480,
         [](Vga& v) {
             // Writing through this view marks nothing by itself, so the caller has to report the
             // part it touched. Index 640 * 3 + 5 is column 5 of row 3, the same pixel that is
             // then marked. The case before it uses the other view, which marks the whole frame
             // whatever is written.
             v.writablePixels()[640 * 3 + 5] = 9;
             v.markWritten({5, 3, 1, 1});
         },
         {5, 3, 1, 1}},
    };
    for (const Case& c : cases) {
        machine::ChangeCounters changes;
        Vga vga(changes);
        vga.setMode(c.mode);
        // Switching the mode marks the whole picture, so the marks are cleared and the counter is
        // read only afterwards. Otherwise the setup would hide what the write itself marks.
        vga.clearDirty();
        const std::uint64_t generation = changes.count(machine::Change::Screen);
        c.write(vga);
        EXPECT_EQ(vga.dirty().bounds(), c.expected) << c.name;
        // The screen's change counter has to move exactly when something was marked, so a pixel
        // set to the colour it already has leaves both alone.
        EXPECT_EQ(changes.count(machine::Change::Screen) != generation, !c.expected.empty()) << c.name;
    }
}

// Follows the marks through two rounds of a host's work: the mode switch marks everything,
// clearing starts afresh, and two distant pixels then stay two rectangles.
TEST(VgaChangesTest, MarksAddUpUntilTheHostClearsThem) {
    machine::ChangeCounters changes;
    Vga vga(changes);
    vga.setMode(VideoMode::Graphics640x480);
    EXPECT_EQ(vga.dirty().bounds(), (PixelRect{0, 0, 640, 480}));  // the mode switch
    vga.clearDirty();
    vga.setPixel(10, 10, 1);
    vga.setPixel(630, 470, 2);
    EXPECT_EQ(describe(vga.dirty().rectangles()), describe({{10, 10, 1, 1}, {630, 470, 1, 1}}));
    vga.clearDirty();
    EXPECT_TRUE(vga.dirty().empty());
    // Clearing the marks leaves the picture itself as it was.
    EXPECT_EQ(vga.pixel(630, 470), 2);
}

}  // namespace
