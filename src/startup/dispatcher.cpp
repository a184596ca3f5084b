/*
 * Runs the shell as a state machine: RunShell passes a Screen value to RunScreen, which calls the
 * matching function and hands back the Screen it returned for the next pass. Screens therefore
 * follow one another without nesting calls. The loop has no exit of its own, so an exception has
 * to end it, and RunShell turns that into the exit status.
 */
#include "startup/dispatcher.h"

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/shell_state.h"
#include "desktop/desktop_screen.h"
#include "desktop/launcher.h"
#include "desktop/link_menu.h"
#include "desktop/link_move.h"
#include "desktop/main_loop.h"
#include "desktop/start_menu.h"
#include "dialogs/delete_confirmation.h"
#include "dialogs/game_runner.h"
#include "dialogs/host_program_question.h"
#include "dialogs/link_dialog.h"
#include "dialogs/restart_confirmation.h"
#include "dialogs/shutdown_dialog.h"
#include "dialogs/sound_device_dialog.h"
#include "sound/sound_settings_dialog.h"
#include "startup/link_writer.h"
#include "startup/startup_sequence.h"

namespace {

Screen RunScreen(Screen screen) {
    switch (screen) {
        case Screen::StartUp: {
            StartUpBegins();
            const Screen next = RunStartUp();
            // Skipped when RunStartUp throws: the exception goes straight to the handlers in
            // RunShell.
            StartUpEnds();
            return next;
        }
        case Screen::ShowDesktop: return ShowDesktop();
        case Screen::ResumeAfterProgram: return ResumeAfterProgram();
        case Screen::ReturnToDesktop: return ReturnToDesktop();
        case Screen::MainLoop: return MainLoop();
        case Screen::OpenStartMenu: return OpenStartMenu();
        case Screen::Launcher: return LaunchLink();
        case Screen::HostProgramQuestion: return HostProgramQuestion();
        case Screen::ShutdownDialog: return ShutdownDialog();
        case Screen::SoundSettingsDialog: return SoundSettingsDialog();
        case Screen::SoundDeviceDialog: return SoundDeviceDialog();
        case Screen::RestartConfirmation: return RestartConfirmation();
        case Screen::LinkMenu: return LinkMenu();
        case Screen::LinkDialog: return LinkDialog();
        case Screen::LinkMove: return LinkMove();
        case Screen::DeleteConfirmation: return DeleteConfirmation();
        case Screen::SaveLinks: return SaveLinks();
        // No Screen is taken from this call; if it comes back, control falls through to End and
        // the program ends.
        case Screen::GameRunner: GameRunner();
        case Screen::End: break;
    }
    // Must not return, since RunScreen has no Screen to give back here.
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
