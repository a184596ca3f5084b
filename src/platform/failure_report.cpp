// The report of a fatal failure, written through the text cursor like any
// output, in whatever screen mode is active.
#include <cstdio>

#include "platform/runtime.h"

int ReportFatalFailure(const FatalFailure& failure) {
    platform::Runtime& r = platform::runtime();
    auto write = [](const std::string& text) {
        for (char c : text) platform::putCharacter(static_cast<std::uint8_t>(c));
    };
    if (r.cursorColumn != 1) platform::putLineEnd();
    write(std::string(failure.message()) + " in " + failure.where);
    platform::putLineEnd();
    write("Hit any key to return to system");
    std::fprintf(stderr, "%s\n", failure.message());

    machine::Keyboard& keyboard = r.machine.keyboard;
    keyboard.discardAll();
    keyboard.takeCtrlBreak();
    // The handler of the minute event does not run during the report.
    ++r.minuteHeld;
    while (keyboard.empty() && !keyboard.takeCtrlBreak() && !r.machine.quitRequested)
        platform::waitForNextEvent(platform::WakeOn::Key);
    --r.minuteHeld;
    return 1;
}
