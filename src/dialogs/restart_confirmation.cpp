#include "dialogs/restart_confirmation.h"

#include <cstdint>
#include <string>

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

constexpr std::int16_t kYesId = 1;
constexpr std::int16_t kNoId = 2;

void DrawAnswerButtons() {
    DrawButton(225, 350, 20, 75, ColourScheme.face, ColourScheme.light, ColourScheme.shadow, "Yes", MouseLeft, 0, -3,
               ColourScheme.buttonText, 0, DrawMode, kYesId);
    DrawButton(450, 350, 20, 75, ColourScheme.face, ColourScheme.light, ColourScheme.shadow, "No", MouseLeft, 0, -3,
               ColourScheme.buttonText, 0, DrawMode, kNoId);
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
    PressedButtonId = 0;

    // No key is read here.
    for (;;) {
        if (MouseLeft == -1) DrawAnswerButtons();
        MouseStatus(MouseX, MouseY, MouseLeft);
        if (PressedButtonId == kYesId) {
            MouseCommand("Hide");
            return Screen::StartUp;
        }
        if (PressedButtonId == kNoId) return Screen::SoundSettingsDialog;
    }
}
