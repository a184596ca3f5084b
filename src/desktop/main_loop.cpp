#include "desktop/main_loop.h"

#include <cstdint>
#include <string>

#include "desktop/desktop_screen.h"
#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/shell_state.h"
#include "toolkit/mouse.h"

namespace {
// 1 once the clock was redrawn at second "00" of the current minute.
std::int16_t ClockShown = 0;

bool IsLinkId(std::int16_t id) { return (id >= 8 && id <= 16) || (id >= 18 && id <= 48); }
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
        MouseStatus(MouseX, MouseY, MouseLeft);
        if (MenuRequest == 1) return Screen::OpenStartMenu;
        if (key == "\x1B") return Screen::ShutdownDialog;
        switch (PressedButtonId) {
            case 1: return Screen::ShutdownDialog;
            case 3:
                PlayTune("l32cdefgabagfedc");
                PressedButtonId = 0;
                break;
            case 7: return Screen::SoundSettingsDialog;
            default:
                if (IsLinkId(PressedButtonId)) return Screen::Launcher;
                break;
        }
    }
}
