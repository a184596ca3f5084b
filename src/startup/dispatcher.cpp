#include "startup/dispatcher.h"

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "startup/startup_sequence.h"

namespace {

// FIXME: the desktop is not built yet. Until it is, its entries wait on the
// painted screen; keys are taken and dropped, the window's close ends it.
Screen WaitOnPaintedScreen() {
    for (;;) {
        WaitForKey();
        ReadKey();
    }
}

Screen RunScreen(Screen screen) {
    switch (screen) {
        case Screen::StartUp: return RunStartUp();
        case Screen::ShowDesktop:
        case Screen::ResumeAfterProgram:
        case Screen::ReturnToDesktop: return WaitOnPaintedScreen();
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
    } catch (const ProgramEnd&) {
        return 0;
    }
}
