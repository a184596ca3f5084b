// The drawing operations leave a record of every pixel they change, so that
// a host that sends only the record shows the whole picture.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos_services.h"
#include "support/platform_fixture.h"

namespace {

class ScreenChangesTest : public test::PlatformTest {
protected:
    ScreenChangesTest() { SetScreenMode(ScreenMode::GraphicsMode); }

    // Runs `draw` and checks that each pixel it changed lies in a rectangle
    // of the record; returns how many pixels changed.
    template <typename Draw>
    int changedPixelsAllRecorded(const char* name, Draw draw) {
        machine::Vga& vga = machine.vga;
        vga.clearDirty();
        const std::vector<std::uint8_t> before = vga.pixels();
        draw();
        const std::vector<machine::PixelRect> rects = vga.dirty().rectangles();
        int changed = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
                if (before[i] == vga.pixels()[i]) continue;
                ++changed;
                bool recorded = false;
                for (const machine::PixelRect& r : rects)
                    recorded = recorded || (x >= r.left && x < r.right() && y >= r.top && y < r.bottom());
                if (!recorded) {
                    ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") changed unrecorded";
                    return changed;
                }
            }
        }
        return changed;
    }
};

TEST_F(ScreenChangesTest, EveryDrawingOperationRecordsWhatItChanged) {
    EXPECT_GT(changedPixelsAllRecorded("box", [] { FillBox(10, 20, 200, 100, 4); }), 0);
    EXPECT_GT(changedPixelsAllRecorded("box given backwards", [] { FillBox(630, 470, 600, 400, 2); }), 0);
    EXPECT_GT(changedPixelsAllRecorded("line", [] { DrawLine(0, 479, 639, 0, 14); }), 0);
    EXPECT_GT(changedPixelsAllRecorded("patterned line", [] { DrawLine(5, 5, 5, 300, 9, 0x0F0F); }), 0);
    // A frame, then a fill inside it up to the frame, and one over everything of a colour.
    FillBox(300, 300, 400, 400, 0);
    DrawLine(300, 300, 400, 300, 15);
    DrawLine(400, 300, 400, 400, 15);
    DrawLine(400, 400, 300, 400, 15);
    DrawLine(300, 400, 300, 300, 15);
    EXPECT_GT(changedPixelsAllRecorded("fill to a border", [] { FloodFill(350, 350, 12, 15); }), 0);
    EXPECT_GT(changedPixelsAllRecorded("fill of a colour", [] { FloodFill(639, 0, 5); }), 0);
    EXPECT_GT(changedPixelsAllRecorded("text", [] { PrintText("Hello", LineEnd::No); }), 0);
    EXPECT_GT(changedPixelsAllRecorded("text to the end of the screen", [] {
                  SetTextCursor(30, 70);
                  PrintText("a line that wraps and scrolls the screen up", LineEnd::Yes);
              }),
              0);
    EXPECT_GT(changedPixelsAllRecorded("clear", [] { ClearScreen(); }), 0);
    EXPECT_GT(changedPixelsAllRecorded("fill of a cleared screen", [] { FloodFill(10, 10, 3); }), 0);
}

TEST_F(ScreenChangesTest, DrawingWhatIsThereRecordsNothing) {
    FillBox(10, 10, 50, 50, 6);
    machine.vga.clearDirty();
    FillBox(10, 10, 50, 50, 6);
    DrawLine(10, 10, 50, 10, 6);
    EXPECT_TRUE(machine.vga.dirty().empty());
}

}  // namespace
