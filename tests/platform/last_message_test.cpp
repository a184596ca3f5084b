// The message the shell writes just before it ends (a sound-card check, a
// stored game that cannot start) stays on a window's screen, and in its
// title, until a key, a click, a closed window or a minute; a headless run
// ends at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "support/platform_fixture.h"
#include "support/saved_variable.h"

namespace {

constexpr machine::Nanoseconds kSecond = machine::kNanosecondsPerSecond;

class LastMessageTest : public test::PlatformTest {
protected:
    // Runs the ending; returns its exit status.
    std::optional<int> end(const std::function<void()>& ending) {
        try {
            ending();
        } catch (const ProgramEnd& programEnd) {
            return programEnd.exitStatus;
        }
        return std::nullopt;
    }
};

TEST_F(LastMessageTest, AWindowKeepsTheMessageUntilTheUserActsOrAMinute) {
    using Act = std::function<void(machine::Machine&)>;
    struct Case {
        const char* what;
        bool window;
        Act act;  // done at the first wait 2 s after the message
        machine::Nanoseconds shown;
    };
    const Case cases[] = {
        {"headless", false, nullptr, 0},
        {"nobody there", true, nullptr, 60 * kSecond},
        {"a key", true, [](machine::Machine& m) { m.pressKey({'x', 0x2D}); }, 2 * kSecond},
        {"Ctrl+Break", true, [](machine::Machine& m) { m.pressCtrlBreak(); }, 2 * kSecond},
        {"a click", true,
         [](machine::Machine& m) {
             m.pressButton(machine::MouseButton::Right);
             m.releaseButton(machine::MouseButton::Right);
         },
         2 * kSecond},
        {"the window closed", true, [](machine::Machine& m) { m.requestQuit(); }, 2 * kSecond},
        {"the mouse moved", true, [](machine::Machine& m) { m.movePointer(1, 1); }, 60 * kSecond},
        {"a button held down", true, [](machine::Machine& m) { m.pressButton(machine::MouseButton::Right); },
         60 * kSecond},
    };
    // A key typed before the message came does not end it.
    machine.pressKey({'a', 0x1E});
    for (const Case& c : cases) {
        host.windowShown = c.window;
        machine.clearQuitRequest();
        machine.releaseButton(machine::MouseButton::Right);
        const machine::Nanoseconds start = host.now();
        bool acted = false;
        host.onWait = [&] {
            if (c.act && !acted && host.now() >= start + 2 * kSecond) {
                c.act(machine);
                acted = true;
            }
        };
        host.titleNotice.clear();
        EXPECT_EQ(end([] { EndProgramAfterFailure("SoundBlaster Card Would Not Reset!"); }), 1) << c.what;
        EXPECT_EQ(host.titleNotice, "SoundBlaster Card Would Not Reset!") << c.what;
        const machine::Nanoseconds shown = host.now() - start;
        EXPECT_GE(shown, c.shown) << c.what;
        // The act comes at a wait, and the hold looks again a tick or two later.
        EXPECT_LT(shown, c.shown + kSecond / 5) << c.what;
    }
}

TEST_F(LastMessageTest, AStoredGameThatCannotStartIsExplainedInTheWindowToo) {
    writeFile("hetspel.qsx", "MZ\x90\x00 a relocatable image");
    host.windowShown = true;
    test::SavedVariable path("PATH", "");
    const machine::Nanoseconds start = host.now();
    const std::optional<int> status = end([] { ReplaceProgram("hetspel.qsx"); });
    EXPECT_EQ(status, 1);
    EXPECT_GE(host.now() - start, 60 * kSecond);
    EXPECT_NE(host.titleNotice.find("HETSPEL.QSX"), std::string::npos) << host.titleNotice;
}

}  // namespace
