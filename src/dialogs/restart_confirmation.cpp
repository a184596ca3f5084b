/*
 * Draws the restart question over the screen as it stands, without clearing it, then polls the
 * mouse until one of the two buttons is hit. The hit test records an id in PressedButtonId, and
 * the loop turns that id into the next screen.
 */
#include "dialogs/restart_confirmation.h"

#include <cstdint>
#include <string>

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

constexpr std::int16_t kYesButtonId = 1;
constexpr std::int16_t kNoButtonId = 2;

void DrawAnswerButtons() {
    DrawSchemeButton(225, 350, 20, 75, "Yes", 0, DrawMode, kYesButtonId);
    DrawSchemeButton(450, 350, 20, 75, "No", 0, DrawMode, kNoButtonId);
}

}  // namespace

Screen RestartConfirmation() {
    MouseCommand("Hide");
    FillBox(175, 232, 575, 395, ColourScheme.dialog);
    FillBox(177, 234, 573, 252, ColourScheme.titleBar);
    DrawText("System settings", 180, 234, ColourScheme.titleText, kPlumeFont, 1);
    DrawText("The settings can only work if you restart Tessarin.", 200, 275, ColourScheme.dialogText, kPlumeFont, 0);
    DrawText("Do you want to restart Tessarin?", 200, 320, ColourScheme.dialogText, kPlumeFont, 0);
    MouseCommand("Show");
    DrawMode = 1;
    DrawAnswerButtons();
    DrawMode = 0;
    // The sound device dialog can leave its own id here: 1, its "PC Speaker", would be taken as
    // "Yes" at once.
    PressedButtonId = 0;

    // No key is read here.
    for (;;) {
        if (MouseLeft == -1) DrawAnswerButtons();
        MouseStatus(MouseX, MouseY, MouseLeft);
        if (PressedButtonId == kYesButtonId) {
            MouseCommand("Hide");
            return Screen::StartUp;
        }
        if (PressedButtonId == kNoButtonId) return Screen::SoundSettingsDialog;
    }
}
