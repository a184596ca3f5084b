// The main loop's keys and exits, through the platform fixture.
#include <gtest/gtest.h>

#include "desktop/desktop_screen.h"
#include "desktop/main_loop.h"
#include "platform/dos_services.h"
#include "shared/link_editing.h"
#include "shared/shell_state.h"
#include "support/fixture_drive.h"
#include "support/shell_fixture.h"
#include "toolkit/font_renderer.h"

namespace {

class MainLoopTest : public test::ShellTest {
protected:
    MainLoopTest() {
        SetScreenMode(ScreenMode::GraphicsMode);
        writeFile("font.qbf", test::blockFont());
        LoadFont("C:\\FONT.QBF", 2);
        ColourScheme = {3, 1, 15, 0, 7, 15, 8, 7, 0, 15, 8, 7};
    }
    void type(const std::string& keys) {
        for (char c : keys) machine.keyboard.press({static_cast<std::uint8_t>(c), 0});
    }
};

TEST_F(MainLoopTest, KeysAreTakenOnePerPassAndOnlyTheirExactLettersAct) {
    struct Case {
        const char* keys;
        Screen exit;
        std::size_t left;  // keys still waiting when the loop leaves
    };
    for (Case c : {Case{"xyGOg", Screen::SoundSettingsDialog, 0}, Case{"ozz", Screen::GameRunner, 2},
                   Case{"a\x1B" "bc", Screen::ShutdownDialog, 2}}) {
        machine.keyboard.discardAll();
        type(c.keys);
        EXPECT_EQ(MainLoop(), c.exit) << c.keys;
        std::size_t left = 0;
        while (!machine.keyboard.empty()) machine.keyboard.take(), ++left;
        EXPECT_EQ(left, c.left) << c.keys;
    }
}

TEST_F(MainLoopTest, APendingStartMenuRequestWinsOverEscape) {
    MenuRequest = 1;
    type("\x1B");
    EXPECT_EQ(MainLoop(), Screen::OpenStartMenu);
    EXPECT_TRUE(machine.keyboard.empty());  // the escape is lost with that pass
}

TEST_F(MainLoopTest, PressedIdsLeaveForTheirScreens) {
    struct Case {
        std::int16_t id;
        Screen exit;
    };
    for (Case c : {Case{1, Screen::ShutdownDialog}, Case{7, Screen::SoundSettingsDialog}, Case{8, Screen::Launcher},
                   Case{16, Screen::Launcher}, Case{18, Screen::Launcher}, Case{48, Screen::Launcher}}) {
        PressedButtonId = c.id;
        EXPECT_EQ(MainLoop(), c.exit) << c.id;
    }
}

// The right button over a slot, shown or free, opens the link menu for it;
// elsewhere, or with the editor off, the loop goes on (until a key ends it).
TEST_F(MainLoopTest, TheRightButtonOverASlotLeavesForTheLinkMenu) {
    struct Case {
        int x, y;
        LinkEditor editor;
        Screen exit;
        std::int16_t slot;
    };
    for (Case c : {Case{50, 35, LinkEditor::On, Screen::LinkMenu, 1}, Case{600, 260, LinkEditor::On, Screen::LinkMenu, 40},
                   Case{50, 25, LinkEditor::On, Screen::SoundSettingsDialog, 0},
                   Case{300, 350, LinkEditor::On, Screen::SoundSettingsDialog, 0},
                   Case{50, 35, LinkEditor::Off, Screen::SoundSettingsDialog, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        LinkEditorSetting = c.editor;
        EditedSlot = 0;
        machine.keyboard.discardAll();
        // Changes of the buttons an earlier case left unreported are read away.
        for (int read = 0; read < 10 * machine::MouseDriver::kReadsPerChange; ++read) {
            machine::RegisterSet status{};
            status.ax = 3;
            machine.mouse.handleInterrupt(status);
        }
        machine.mouse.movePointer(c.x, c.y);
        machine.mouse.setButtons(2);
        host.onWait = [this] {
            if (machine.keyboard.empty()) type("g");
        };
        EXPECT_EQ(MainLoop(), c.exit);
        EXPECT_EQ(EditedSlot, c.slot);
        machine.mouse.setButtons(0);
    }
}

TEST_F(MainLoopTest, TheTuneClearsItsIdAndTheLoopGoesOn) {
    machine.attachAudio(&host);
    PressedButtonId = 3;
    // After the tune, a key ends the loop.
    host.onWait = [this] {
        if (PressedButtonId == 0 && machine.keyboard.empty()) type("g");
    };
    EXPECT_EQ(MainLoop(), Screen::SoundSettingsDialog);
    EXPECT_EQ(PressedButtonId, 0);
    EXPECT_EQ(host.audioStarts.size(), 13u);
}

}  // namespace
