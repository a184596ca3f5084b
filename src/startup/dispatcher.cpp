#include "startup/dispatcher.h"

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/shell_state.h"
#include "desktop/desktop_screen.h"
#include "desktop/launcher.h"
#include "desktop/main_loop.h"
#include "desktop/start_menu.h"
#include "dialogs/shutdown_dialog.h"
#include "startup/startup_sequence.h"

namespace {

// FIXME: the sound settings dialog and the game runner are not built yet.
// Their exits clear the pending press, as the dialogs do when they start,
// and come straight back to the desktop.
Screen ComeBackToTheDesktop() {
    PressedButtonId = 0;
    return Screen::ReturnToDesktop;
}

Screen RunScreen(Screen screen) {
    switch (screen) {
        case Screen::StartUp: return RunStartUp();
        case Screen::ShowDesktop: return ShowDesktop();
        case Screen::ResumeAfterProgram: return ResumeAfterProgram();
        case Screen::ReturnToDesktop: return ReturnToDesktop();
        case Screen::MainLoop: return MainLoop();
        case Screen::OpenStartMenu: return OpenStartMenu();
        case Screen::Launcher: return LaunchLink();
        case Screen::ShutdownDialog: return ShutdownDialog();
        case Screen::SoundSettingsDialog:
        case Screen::GameRunner: return ComeBackToTheDesktop();
        case Screen::End: break;
    }
    EndProgram();
}

}  // namespace

int RunShell() {
    try {
        Screen next = Screen::StartUp;
        for (;;) next = RunScreen(next);
    } catch (const FatalFailure& failure) {
        return ReportFatalFailure(failure);
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
}
