// The report of a fatal failure, written through the text cursor like any
// output, in whatever screen mode is active, and as one line on standard
// error that also names the file.
#include <cstdio>

#include "platform/minute_event.h"
#include "platform/runtime.h"

std::string StandardErrorLine(const FatalFailure& failure) {
    std::string line = std::string("tessarin: ") + failure.message() + " in " + failure.where;
    if (!failure.dosPath.empty() || !failure.hostPath.empty()) {
        line += ": " + failure.dosPath + " (";
        line += failure.hostPath.empty() ? "on no drive of this PC" : failure.hostPath;
        line += ")";
    }
    if (!failure.detail.empty()) line += ": " + failure.detail;
    return line + "\n";
}

int ReportFatalFailure(const FatalFailure& failure) {
    platform::Runtime& r = platform::runtime();
    auto write = [](const std::string& text) {
        for (char c : text) platform::putCharacter(static_cast<std::uint8_t>(c));
    };
    if (r.cursorColumn != 1) platform::putLineEnd();
    write(std::string(failure.message()) + " in " + failure.where);
    platform::putLineEnd();
    write("Hit any key to return to system");
    std::fputs(StandardErrorLine(failure).c_str(), stderr);

    machine::Keyboard& keyboard = r.machine.keyboard;
    keyboard.discardAll();
    keyboard.takeCtrlBreak();
    // The handler of the minute event does not run during the report.
    platform::MinuteHold hold(r);
    while (keyboard.empty() && !keyboard.takeCtrlBreak() && !r.machine.quitRequested())
        platform::waitForNextEvent(platform::WakeOn::Key);
    return 1;
}
