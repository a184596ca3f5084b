/*
 * Asks whether a link may start its program and, when the answer allows it, starts it. The window
 * is drawn once; then a polling loop gathers an answer from the mouse or the keyboard in
 * PressedButtonId and acts on it. One button routine both draws and hit-tests, switched by the
 * shared DrawMode, which must be back at 0 before the loop starts. AskedSlot must be set and the
 * link's directory made current before the call.
 */
#include "dialogs/host_program_question.h"

#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/asked_slot.h"
#include "shared/key_codes.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

constexpr std::int16_t kOnceButtonId = 1;
constexpr std::int16_t kAlwaysButtonId = 2;
constexpr std::int16_t kNoButtonId = 3;

// The command's lines: as many characters as fit the window's width a
// line, at most four lines; a longer command ends in "...".
constexpr std::int16_t kCommandWidth = 360;
// Four lines of 18 pixels from y 215 end at 287, just above "Run it?" at 295.
constexpr std::size_t kCommandLines = 4;
constexpr std::int16_t kLineHeight = 18;

// Breaks by measured width, character by character, not at words. When a character would overflow
// the fourth line, that line's last three characters give way to "..." and the rest is dropped. An
// empty command gives one empty line.
std::vector<std::string> CommandLines(const std::string& command) {
    std::vector<std::string> lines(1);
    for (char c : command) {
        if (TextWidth(lines.back() + c, kPlumeFont, 0) > kCommandWidth) {
            if (lines.size() == kCommandLines && lines.back().size() >= 3) {
                lines.back().replace(lines.back().size() - 3, 3, "...");
                break;
            }
            lines.emplace_back();
        }
        lines.back() += c;
    }
    return lines;
}

void DrawAnswerButtons() {
    DrawSchemeButton(160, 320, 20, 75, "Once", 0, DrawMode, kOnceButtonId);
    DrawSchemeButton(283, 320, 20, 75, "Always", 0, DrawMode, kAlwaysButtonId);
    DrawSchemeButton(405, 320, 20, 75, "No", 0, DrawMode, kNoButtonId);
}

void DrawWindow(const LinkSlot& link) {
    MouseCommand("Hide");
    ClearScreen();
    FloodFill(250, 5, ColourScheme.desktop);
    FillBox(120, 130, 520, 360, ColourScheme.dialog);
    FillBox(122, 132, 518, 150, ColourScheme.titleBar);
    DrawText("Run a program", 125, 132, ColourScheme.titleText, kPlumeFont, 1);
    DrawText("This drive is not one of your own.", 140, 165, ColourScheme.dialogText, kPlumeFont, 0);
    DrawText("\"" + link.caption + "\" runs a program of this computer:", 140, 185, ColourScheme.dialogText,
             kPlumeFont, 0);
    std::int16_t y = 215;
    for (const std::string& line : CommandLines(link.command)) {
        DrawText(line, 150, y, ColourScheme.dialogText, kPlumeFont, 0);
        y = static_cast<std::int16_t>(y + kLineHeight);
    }
    DrawText("Run it?", 140, 295, ColourScheme.dialogText, kPlumeFont, 0);
    MouseCommand("Show");
}

}  // namespace

Screen HostProgramQuestion() {
    const LinkSlot& link = LinkTable[AskedSlot];
    DrawWindow(link);
    DrawMode = 1;
    DrawAnswerButtons();
    DrawMode = 0;

    for (;;) {
        PressedButtonId = 0;
        // Tests the button state read at the end of the previous pass; a key read below replaces
        // the answer found here.
        if (MouseLeft == -1) DrawAnswerButtons();
        const std::string key = ReadKey();
        if (key == "o") PressedButtonId = kOnceButtonId;
        if (key == "a") PressedButtonId = kAlwaysButtonId;
        if (key == "n" || key == kEscKey) PressedButtonId = kNoButtonId;
        MouseStatus(MouseX, MouseY, MouseLeft);
        const std::int16_t answer = PressedButtonId;
        if (answer == kNoButtonId) {
            // 3 is also the id of the desktop's tune button, so it must not stay behind for the
            // main loop.
            PressedButtonId = 0;
            return Screen::ReturnToDesktop;
        }
        if (answer == kOnceButtonId || answer == kAlwaysButtonId) {
            GrantConsent(link.command, answer == kAlwaysButtonId ? Consent::Always : Consent::Once);
            RunLinkCommand(link.caption, link.command);
            PressedButtonId = 0;
            return Screen::ResumeAfterProgram;
        }
    }
}
