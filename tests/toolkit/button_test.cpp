// The mouse interface and the push-button, through the emulated driver.
#include <gtest/gtest.h>

#include <set>

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "support/fixture_drive.h"
#include "support/shell_fixture.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

class ButtonTest : public test::ShellTest {
protected:
    ButtonTest() {
        SetScreenMode(ScreenMode::GraphicsMode);
        writeFile("font.qbf", test::blockFont());
        LoadFont("C:\\FONT.QBF", 2);
        // The user lets go of the button at the first wait.
        host.onWait = [this] { machine.mouse.setButtons(0); };
    }
    // From a reset driver, so that no change made for an earlier case is
    // still being reported: the pointer moved there, then the buttons.
    void pointer(int x, int y, std::uint16_t buttons) {
        MouseCommand("Init");
        machine.mouse.movePointer(x, y);
        machine.mouse.setButtons(buttons);
    }
    // A 140 x 20 link button at (1, 25), caption "A" (one block glyph).
    void linkButton(std::int16_t leftDown, std::int16_t mode, std::int16_t id = 8) {
        DrawButton(1, 25, 20, 140, 7, 15, 8, "A", leftDown, -15, -3, 0, 0, mode, id);
    }
    int at(int x, int y) const { return machine.vga.pixel(x, y); }
    std::pair<int, int> captionOrigin() const {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) == 0 && x > 1 && x < 141 && y > 25 && y < 45) return {x, y - 1};
        return {-1, -1};
    }
};

TEST_F(ButtonTest, MouseCommandsAndTheHideCounter) {
    MouseCommand("Init");
    EXPECT_FALSE(machine.mouse.pointerVisible());
    MouseCommand("Show");
    EXPECT_TRUE(machine.mouse.pointerVisible());
    MouseCommand("Hide");
    MouseCommand("Hide");
    MouseCommand("Show");
    EXPECT_FALSE(machine.mouse.pointerVisible());
    MouseCommand("Show");
    MouseCommand("Show");  // never below zero
    EXPECT_TRUE(machine.mouse.pointerVisible());
    for (const char* word : {"show", "", "SHOW", "Init "}) {
        MouseCommand("Show");
        MouseCommand(word);
        EXPECT_EQ(machine.mouse.hideCount(), 1) << word;
    }
}

TEST_F(ButtonTest, StatusReportsPositionAndOnlyTheLeftButton) {
    std::int16_t x, y, left;
    struct Case {
        std::uint16_t buttons;
        std::int16_t left;
    };
    for (Case c : {Case{0, 0}, Case{1, -1}, Case{2, 0}, Case{3, -1}}) {
        pointer(639, 479, c.buttons);
        MouseCommand("Init");  // hidden: the position is still reported
        MouseStatus(x, y, left);
        EXPECT_EQ(x, 639);
        EXPECT_EQ(y, 479);
        EXPECT_EQ(left, c.left) << c.buttons;
    }
}

TEST_F(ButtonTest, RaisedLookGeometryAndCaption) {
    pointer(500, 400, 0);
    linkButton(0, 1);
    // Outline (0, 24)-(142, 46) in black, face grey, light top/left, dark
    // bottom/right; the caption at (14, 26).
    EXPECT_EQ(at(0, 24), 0);
    EXPECT_EQ(at(142, 46), 0);
    EXPECT_EQ(at(1, 30), 15);
    EXPECT_EQ(at(70, 25), 15);
    EXPECT_EQ(at(141, 30), 8);
    EXPECT_EQ(at(70, 45), 8);
    EXPECT_EQ(at(100, 35), 7);
    EXPECT_EQ(captionOrigin(), std::make_pair(14, 26));
    EXPECT_EQ(PressedButtonId, 0);
    EXPECT_EQ(machine.mouse.hideCount(), 1);  // balanced
}

TEST_F(ButtonTest, PressedLookRecordsTheIdAndEndsRaised) {
    pointer(50, 35, 1);
    int pressedEdge = -1;
    // At the wait for the release the pressed look is on the screen.
    host.onWait = [&] {
        if (pressedEdge == -1) pressedEdge = at(1, 30);
        machine.mouse.setButtons(0);
    };
    linkButton(-1, 0, 16);
    EXPECT_EQ(pressedEdge, 8);
    EXPECT_EQ(PressedButtonId, 16);
    EXPECT_EQ(at(1, 30), 15);
    EXPECT_EQ(captionOrigin(), std::make_pair(14, 26));
}

TEST_F(ButtonTest, TheGateExcludesTheEdgesAndTheRightButton) {
    struct Case {
        int x, y;
        std::uint16_t buttons;
        bool reacts;
    };
    for (Case c : {Case{1, 35, 1, false}, Case{141, 35, 1, false}, Case{50, 25, 1, false}, Case{50, 45, 1, false},
                   Case{2, 26, 1, true}, Case{140, 44, 1, true}, Case{50, 35, 2, false}, Case{50, 35, 0, false}}) {
        ClearScreen();
        PressedButtonId = 0;
        pointer(c.x, c.y, c.buttons);
        linkButton(-1, 0, 9);
        EXPECT_EQ(PressedButtonId, c.reacts ? 9 : 0) << c.x << "," << c.y;
        EXPECT_EQ(at(100, 35), c.reacts ? 7 : 0);
    }
}

TEST_F(ButtonTest, ModeZeroWithTheCallersButtonUpDrawsRaisedAndRecordsNothing) {
    pointer(50, 35, 1);
    linkButton(0, 0);
    EXPECT_EQ(PressedButtonId, 0);
    EXPECT_EQ(at(1, 30), 15);
}

TEST_F(ButtonTest, ModeOneWithTheCallersButtonDownTakesThePressedPathAnywhere) {
    pointer(600, 10, 1);
    linkButton(-1, 1, 12);
    EXPECT_EQ(PressedButtonId, 12);
}

TEST_F(ButtonTest, CaptionOriginsAreRoundedToTheNearestPixel) {
    // x = 200 + 250 / 5 - 40 = 210; y = 125 + 23 / 3 - 6 = 126.67 -> 127.
    // The block glyph's first ink is one row below its origin.
    pointer(0, 0, 0);
    DrawButton(200, 125, 23, 250, 7, 15, 8, "A", 0, -40, -3, 0, 0, 1, 7);
    EXPECT_EQ(at(210, 128), 0);
    EXPECT_EQ(at(209, 128), 7);
    EXPECT_EQ(at(210, 127), 7);
    ClearScreen();
    DrawButton(10, 100, 20, 12, 7, 15, 8, "A", 0, 0, -3, 1, 0, 1, 7);  // x = 10 + 2.4 -> 12
    int firstInk = -1;
    for (int x = 0; x < 640 && firstInk < 0; ++x)
        for (int y = 100; y < 120; ++y)
            if (at(x, y) == 1) firstInk = x;
    EXPECT_EQ(firstInk, 12);
}

}  // namespace
