#include "desktop/main_loop.h"

#include <cstdint>
#include <string>

#include "desktop/button_ids.h"
#include "desktop/desktop_screen.h"
#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/key_codes.h"
#include "shared/link_editing.h"
#include "shared/shell_state.h"
#include "toolkit/mouse.h"

namespace {
// 1 once the clock was redrawn at second "00" of the current minute.
std::int16_t ClockShown = 0;
}  // namespace

Screen MainLoop() {
    for (;;) {
        const std::string seconds = TimeOfDay().substr(6, 2);
        if (seconds == "00" && ClockShown == 0) {
            DrawClock();
            ClockShown = 1;
        }
        if (seconds == "01" && ClockShown == 1) ClockShown = 0;
        // Acts on the button state read at the end of the previous pass.
        if (MouseLeft == -1) DrawDesktop();
        const std::string key = ReadKey();
        if (key == "g") return Screen::SoundSettingsDialog;
        if (key == "o") return Screen::GameRunner;
        // The one driver call of the pass, the right button read with it.
        MouseButtons(MouseX, MouseY, MouseLeft, MouseRight);
        if (MenuRequest == 1) return Screen::OpenStartMenu;
        if (key == kEscKey) return Screen::ShutdownDialog;
        switch (PressedButtonId) {
            case kQuitButtonId: return Screen::ShutdownDialog;
            case kTuneButtonId:
                PlayTune("l32cdefgabagfedc");
                PressedButtonId = 0;
                break;
            case kSoundSettingsButtonId: return Screen::SoundSettingsDialog;
            default:
                if (IsLinkButtonId(PressedButtonId)) return Screen::Launcher;
                break;
        }
        // The link editor starts from the right button, which nothing else uses.
        if (MouseRight == -1 && LinkEditorSetting == LinkEditor::On) {
            EditedSlot = SlotAt(MouseX, MouseY);
            if (EditedSlot != 0) return Screen::LinkMenu;
        }
    }
}
