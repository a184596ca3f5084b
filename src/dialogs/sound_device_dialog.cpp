#include "dialogs/sound_device_dialog.h"

#include <cstdint>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/key_codes.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

// File numbers of the rewrite. 3 is also the second font's number; no text
// is drawn with that font, so closing it changes nothing on the screen.
constexpr std::int16_t kSettingsFile = 3;
constexpr std::int16_t kRewriteFile = 4;

constexpr std::int16_t kCancelButtonId = 4;

struct DeviceButton {
    const char* caption;
    std::int16_t top;
    std::int16_t buttonId;
    const char* valueLine;  // the SoundDevice value the choice stores
};
constexpr DeviceButton kButtons[] = {
    {"PC Speaker", 275, 1, "1"},
    {"Soundcard", 300, 2, "2"},
    {"None", 325, 3, "0"},
    {"Cancel", 350, kCancelButtonId, nullptr},
};

void DrawDeviceButtons() {
    for (const DeviceButton& button : kButtons)
        DrawSchemeButton(200, button.top, 20, 250, button.caption, -40, DrawMode, button.buttonId);
}

const char* ChosenValue(std::int16_t buttonId) {
    for (const DeviceButton& button : kButtons)
        if (button.buttonId == buttonId) return button.valueLine;
    return nullptr;
}

// Reads on past the old [sound] section, up to and including its end line,
// and copies what follows unchanged (a [colours] section after [sound], for
// one), so that no setting is lost. A later [sound] section is left out: it
// would override the new value at the next start. A section without its end
// line runs to the end of the file, leaving nothing to keep.
void KeepTheRest() {
    bool inSoundSection = true;
    while (!AtEndOfFile(kSettingsFile)) {
        const std::string line = ReadLine(kSettingsFile);
        if (inSoundSection) {
            if (line == "[end sound]") inSoundSection = false;
        } else if (line == "[sound]") {
            inSoundSection = true;
        } else {
            WriteLine(kRewriteFile, line);
        }
    }
}

}  // namespace

Screen SettingsRewrite(const std::string& valueLine) {
    WriteLine(kRewriteFile, valueLine);
    WriteLine(kRewriteFile, "[end sound]");
    KeepTheRest();
    CloseFile(kSettingsFile);
    CloseFile(kRewriteFile);
    // The copy replaces "tessarin.ini" at once; its outcome is not looked
    // at, and what it printed goes with the screen.
    RunCommand("copy " + HomeDir + "tessarin.ins " + HomeDir + "tessarin.ini");
    ClearScreen();
    return Screen::RestartConfirmation;
}

Screen SoundDeviceDialog() {
    // A cancelled visit left both open.
    CloseFile(kSettingsFile);
    CloseFile(kRewriteFile);
    OpenFile(HomeDir + "tessarin.ini", kSettingsFile, FileMode::ForReading);
    OpenFile(HomeDir + "tessarin.ins", kRewriteFile, FileMode::ForWriting);
    for (;;) {
        if (AtEndOfFile(kSettingsFile)) {
            // No [sound] section: nothing to choose for, and "tessarin.ins"
            // is a plain copy. The pointer the dialog hid is shown again, so
            // that the question's own Hide and Show leave it visible.
            CloseFile(kSettingsFile);
            CloseFile(kRewriteFile);
            MouseCommand("Show");
            return Screen::RestartConfirmation;
        }
        const std::string line = ReadLine(kSettingsFile);
        WriteLine(kRewriteFile, line);
        if (line == "[sound]") break;
    }

    FillBox(175, 232, 575, 395, ColourScheme.dialog);
    FillBox(177, 234, 573, 252, ColourScheme.titleBar);
    DrawText("Sound device", 180, 234, ColourScheme.titleText, kPlumeFont, 1);
    MouseCommand("Show");
    DrawMode = 1;
    DrawDeviceButtons();
    DrawMode = 0;
    PressedButtonId = 0;

    for (;;) {
        if (MouseLeft == -1) DrawDeviceButtons();
        MouseStatus(MouseX, MouseY, MouseLeft);
        if (const char* value = ChosenValue(PressedButtonId)) return SettingsRewrite(value);
        // Cancel: the settings dialog opens afresh over the whole screen.
        if (PressedButtonId == kCancelButtonId) return Screen::SoundSettingsDialog;
        if (ReadKey() == kEscKey) return Screen::SoundSettingsDialog;
    }
}
