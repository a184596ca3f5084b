/*
 * Asks whether the link in slot EditedSlot goes, and turns a yes into a pending change that
 * replaces the slot with an empty LinkSlot. The write itself is left to Screen::SaveLinks, which
 * finds the change in PendingLinkChanges and this screen's name in LinkSaveAsker. After a failed
 * write the screen is entered again with LinkSaveFailure set; it shows the failure and drops the
 * pending change.
 */
#include "dialogs/delete_confirmation.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/key_codes.h"
#include "shared/link_editing.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

constexpr std::int16_t kYesButtonId = 1;
constexpr std::int16_t kNoButtonId = 2;

void DrawAnswerButtons() {
    DrawSchemeButton(225, 300, 20, 75, "Yes", 0, DrawMode, kYesButtonId);
    DrawSchemeButton(400, 300, 20, 75, "No", 0, DrawMode, kNoButtonId);
}

void DrawWindow(const LinkSlot& link) {
    MouseCommand("Hide");
    ClearScreen();
    FloodFill(250, 5, ColourScheme.desktop);
    FillBox(175, 182, 525, 340, ColourScheme.dialog);
    FillBox(177, 184, 523, 202, ColourScheme.titleBar);
    DrawText("Delete link", 180, 184, ColourScheme.titleText, kPlumeFont, 1);
    DrawText("Delete this link?", 200, 225, ColourScheme.dialogText, kPlumeFont, 0);
    DrawText("\"" + link.caption + "\"", 200, 250, ColourScheme.dialogText, kPlumeFont, 0);
    MouseCommand("Show");
}

void SayFailure(Failure failure) {
    MouseCommand("Hide");
    FillBox(180, 270, 520, 290, ColourScheme.dialog);
    DrawText(std::string("Not deleted: ") + FailureMessage(failure) + ". Nothing was changed.", 200, 272,
             ColourScheme.dialogText, kPlumeFont, 0);
    MouseCommand("Show");
}

}  // namespace

Screen DeleteConfirmation() {
    const std::int16_t slot = EditedSlot;
    DrawWindow(LinkTable[slot]);
    // DrawMode 1 paints the buttons; the calls in the loop run with DrawMode 0, which hit-tests
    // them and records the id in PressedButtonId.
    DrawMode = 1;
    DrawAnswerButtons();
    DrawMode = 0;
    // Back from a write that failed: the question stays.
    if (LinkSaveFailure) {
        SayFailure(*LinkSaveFailure);
        LinkSaveFailure.reset();
        PendingLinkChanges.clear();
    }

    for (;;) {
        PressedButtonId = 0;
        if (MouseLeft == -1) DrawAnswerButtons();
        const std::string key = ReadKey();
        // A key is looked at after the mouse, so it overrides a button hit in the same pass.
        if (key == "y") PressedButtonId = kYesButtonId;
        if (key == "n" || key == kEscKey) PressedButtonId = kNoButtonId;
        MouseStatus(MouseX, MouseY, MouseLeft);
        if (PressedButtonId == kNoButtonId) {
            PressedButtonId = 0;
            return Screen::ReturnToDesktop;
        }
        if (PressedButtonId == kYesButtonId) {
            PressedButtonId = 0;
            PendingLinkChanges = {{slot, LinkSlot{}}};
            LinkSaveAsker = Screen::DeleteConfirmation;
            return Screen::SaveLinks;
        }
    }
}
