// The option box through the emulated mouse driver: its one sunken look,
// its gate, and PressedBoxId.
#include <gtest/gtest.h>

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "support/shell_fixture.h"
#include "toolkit/icons.h"
#include "toolkit/option_box.h"
#include "toolkit/mouse.h"

namespace {

constexpr int kFace = 7, kLight = 15, kShadow = 8, kBackground = 3;

class OptionBoxTest : public test::ShellTest {
protected:
    OptionBoxTest() {
        SetScreenMode(ScreenMode::GraphicsMode);
        FillBox(0, 0, 639, 479, kBackground);
        MouseCommand("Init");
        MouseCommand("Show");
        host.onWait = [this] { machine.mouse.setButtons(0); };
    }
    // From a reset driver, so that no change made for an earlier case is
    // still being reported: the pointer shown and moved there, then the
    // buttons.
    void pointer(int x, int y, std::uint16_t buttons) {
        MouseCommand("Init");
        MouseCommand("Show");
        machine.mouse.movePointer(x, y);
        machine.mouse.setButtons(buttons);
    }
    // The shutdown dialog's first box: 20 x 20 at (200, 75). The caption
    // and its parameters must have no effect.
    void firstBox(std::int16_t leftDown, std::int16_t mode, std::int16_t id = 1) {
        DrawOptionBox(200, 75, 20, 20, kFace, kLight, kShadow, "Caption", leftDown, -40, -3, 0, 0, mode, id);
    }
    int at(int x, int y) const { return machine.vga.pixel(x, y); }

    // The sunken frame at (200, 75)-(220, 95), nothing around it, no caption.
    void expectSunkenBoxOnly() {
        for (int y = 70; y <= 100; ++y)
            for (int x = 150; x <= 260; ++x) {
                int expected = kBackground;
                if (x >= 200 && x <= 220 && y >= 75 && y <= 95) expected = kFace;
                // The right and bottom edges are drawn last and take the corners they share.
                if ((x == 200 || y == 75) && x <= 220 && y <= 95 && x >= 200 && y >= 75) expected = kShadow;
                if ((x == 220 && y >= 75 && y <= 95) || (y == 95 && x >= 200 && x <= 220)) expected = kLight;
                ASSERT_EQ(at(x, y), expected) << x << "," << y;
            }
    }
};

TEST_F(OptionBoxTest, DrawsOneSunkenFrameWithoutOutlineOrCaption) {
    pointer(500, 400, 0);
    firstBox(0, 1);
    expectSunkenBoxOnly();
    EXPECT_EQ(PressedBoxId, 0);
    EXPECT_EQ(machine.mouse.hideCount(), 0);
}

TEST_F(OptionBoxTest, APressLooksTheSameRecordsTheBoxAndLeavesPressedButtonIdAlone) {
    pointer(210, 85, 1);
    PressedButtonId = 9;
    int hiddenAtWait = -1;
    std::int16_t boxAtWait = -1;
    host.onWait = [&] {
        if (hiddenAtWait == -1) {
            hiddenAtWait = machine.mouse.hideCount();
            boxAtWait = PressedBoxId;
            expectSunkenBoxOnly();
        }
        machine.mouse.setButtons(0);
    };
    firstBox(-1, 0, 3);
    // Recorded before the release, with the pointer shown while it is awaited.
    EXPECT_EQ(boxAtWait, 3);
    EXPECT_EQ(hiddenAtWait, 0);
    EXPECT_EQ(PressedBoxId, 3);
    EXPECT_EQ(PressedButtonId, 9);
    expectSunkenBoxOnly();
    EXPECT_EQ(machine.mouse.hideCount(), 0);
}

TEST_F(OptionBoxTest, TheGateIsTheButtonsGate) {
    struct Case {
        int x, y;
        std::uint16_t buttons;
        std::int16_t leftDown, mode;
        bool draws;
        std::int16_t box;
    };
    const Case cases[] = {
        {200, 85, 1, -1, 0, false, 0},  // on the left edge
        {220, 85, 1, -1, 0, false, 0},  // on the right edge
        {210, 75, 1, -1, 0, false, 0},  // on the top edge
        {210, 95, 1, -1, 0, false, 0},  // on the bottom edge
        {201, 76, 1, -1, 0, true, 2},   // just inside, top left
        {219, 94, 1, -1, 0, true, 2},   // just inside, bottom right
        {210, 85, 2, -1, 0, false, 0},  // the right button
        {210, 85, 0, -1, 0, false, 0},  // no button
        {210, 85, 1, 0, 0, true, 0},    // the caller saw the button up: drawn, not recorded
        {500, 10, 1, -1, 1, true, 2},   // drawing while the caller's button is down records it anywhere
        {500, 10, 0, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        FillBox(0, 0, 639, 479, kBackground);
        PressedBoxId = 0;
        pointer(c.x, c.y, c.buttons);
        firstBox(c.leftDown, c.mode, 2);
        EXPECT_EQ(PressedBoxId, c.box) << c.x << "," << c.y << " mode " << c.mode;
        EXPECT_EQ(at(210, 85), c.draws ? kFace : kBackground) << c.x << "," << c.y << " mode " << c.mode;
        EXPECT_EQ(machine.mouse.buttons(), c.draws ? 0 : c.buttons) << "waited for the release";
    }
}

TEST_F(OptionBoxTest, DrawingTheBoxWipesAMarkInsideIt) {
    pointer(500, 400, 0);
    firstBox(0, 1);
    DrawCross(200, 75, 20, 20, 0);
    ASSERT_EQ(at(210, 85), 0);
    pointer(205, 90, 1);
    firstBox(-1, 0);
    for (int y = 76; y < 95; ++y)
        for (int x = 201; x < 220; ++x) ASSERT_EQ(at(x, y), kFace) << x << "," << y;
}

}  // namespace
