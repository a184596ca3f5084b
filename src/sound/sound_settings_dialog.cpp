#include "sound/sound_settings_dialog.h"

#include <cstdint>
#include <string>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/key_codes.h"
#include "shared/shell_state.h"
#include "sound/sound_file_prompt.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"

namespace {

constexpr std::int16_t kPlayStartButtonId = 1;
constexpr std::int16_t kPlayQuitButtonId = 2;
constexpr std::int16_t kOkButtonId = 4;
constexpr std::int16_t kChooseStartButtonId = 5;
constexpr std::int16_t kChooseQuitButtonId = 6;
constexpr std::int16_t kSoundDeviceButtonId = 7;

constexpr std::int16_t kBusyColour = 12;

void DialogButton(std::int16_t left, std::int16_t top, std::int16_t width, const std::string& caption,
                  std::int16_t captionDx, std::int16_t buttonId) {
    DrawSchemeButton(left, top, 20, width, caption, captionDx, DrawMode, buttonId);
}

// Play icons in the left column of cells, square icons in the right one.
void DrawIcons(std::int16_t colour) {
    DrawPlayIcon(375, 75, colour);
    DrawPlayIcon(375, 100, colour);
    DrawStopIcon(400, 75, colour);
    DrawStopIcon(400, 100, colour);
}

Screen LeaveDialog() {
    PressedButtonId = 0;
    return Screen::ReturnToDesktop;
}

// A prompt that comes back was cancelled: the dialog goes on, its icons
// drawn again. A confirmed name goes on to the restart question; the pointer
// hidden before the prompt is shown again first, so that the question's own
// Hide and Show leave it visible.
bool ChooseSound(EventSound sound) {
    MouseCommand("Hide");
    if (SoundFilePrompt(sound) == PromptOutcome::Confirmed) {
        MouseCommand("Show");
        return true;
    }
    PressedButtonId = 0;
    DrawIcons(0);
    MouseCommand("Show");
    return false;
}

}  // namespace

void DrawSoundSettingsContents() {
    DialogButton(375, 75, 20, "", -40, kPlayStartButtonId);
    DialogButton(375, 100, 20, "", -40, kPlayQuitButtonId);
    DialogButton(400, 75, 20, "", -40, kChooseStartButtonId);
    DialogButton(400, 100, 20, "", -40, kChooseQuitButtonId);
    DialogButton(200, 125, 250, "Sound device", -40, kSoundDeviceButtonId);
    DialogButton(200, 150, 50, " OK ", -5, kOkButtonId);
    DrawText("Starting Tessarin", 210, 77, ColourScheme.dialogText, kPlumeFont, 0);
    DrawText("Quiting Tessarin", 210, 102, ColourScheme.dialogText, kPlumeFont, 0);
    DrawIcons(0);
}

void PlayEventSound(EventSound sound) {
    DrawIcons(kBusyColour);
    PressedButtonId = 0;
    PlayOnSoundDevice(sound, PlayedFrom::Dialog);
    DrawIcons(0);
}

Screen SoundSettingsDialog() {
    MouseCommand("Hide");
    ClearScreen();
    // The cleared screen has no other colour to stop the fill.
    FloodFill(250, 5, ColourScheme.desktop);
    FillBox(175, 32, 475, 195, ColourScheme.dialog);
    FillBox(177, 34, 473, 52, ColourScheme.titleBar);
    DrawText("Sound settings", 180, 34, ColourScheme.titleText, kPlumeFont, 1);
    MouseCommand("Show");
    DrawMode = 1;
    DrawSoundSettingsContents();
    DrawMode = 0;
    PressedButtonId = 0;

    for (;;) {
        // Acts on the button state read at the end of the previous pass.
        if (MouseLeft == -1) DrawSoundSettingsContents();
        MouseStatus(MouseX, MouseY, MouseLeft);
        if (PressedButtonId == kPlayStartButtonId) {
            MouseCommand("Hide");
            PlayEventSound(EventSound::Start);
            MouseCommand("Show");
        }
        if (PressedButtonId == kPlayQuitButtonId) {
            MouseCommand("Hide");
            PlayEventSound(EventSound::Quit);
            MouseCommand("Show");
        }
        if (PressedButtonId == kOkButtonId) return LeaveDialog();
        if (PressedButtonId == kChooseStartButtonId && ChooseSound(EventSound::Start)) return Screen::RestartConfirmation;
        if (PressedButtonId == kChooseQuitButtonId && ChooseSound(EventSound::Quit)) return Screen::RestartConfirmation;
        if (PressedButtonId == kSoundDeviceButtonId) {
            // The device choice is entered with the pointer hidden.
            MouseCommand("Hide");
            return Screen::SoundDeviceDialog;
        }
        // One key a pass; any other than Esc is dropped.
        if (ReadKey() == kEscKey) return LeaveDialog();
    }
}
