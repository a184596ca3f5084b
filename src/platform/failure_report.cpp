// The report of a fatal failure, written through the text cursor like any
// output, in whatever screen mode is active, and as one line on standard
// error that also names the file.
#include "host/common/terminal_lines.h"
#include "platform/minute_event.h"
#include "platform/runtime.h"

namespace {

// The line without the program's name: the message, where, and the file.
std::string failureLine(const FatalFailure& failure) {
    std::string line = std::string(failure.message()) + " in " + failure.where;
    if (!failure.dosPath.empty() || !failure.hostPath.empty()) {
        line += ": " + failure.dosPath + " (";
        line += failure.hostPath.empty() ? "on no drive of this PC" : failure.hostPath;
        line += ")";
    }
    if (!failure.detail.empty()) line += ": " + failure.detail;
    return line;
}

}  // namespace

std::string StandardErrorLine(const FatalFailure& failure) { return "tessarin: " + failureLine(failure) + "\n"; }

int ReportFatalFailure(const FatalFailure& failure) {
    platform::Runtime& r = platform::runtime();
    auto write = [](const std::string& text) {
        for (char c : text) platform::putCharacter(static_cast<std::uint8_t>(c));
    };
    if (r.cursorColumn != 1) platform::putLineEnd();
    write(std::string(failure.message()) + " in " + failure.where);
    platform::putLineEnd();
    write("Hit any key to return to system");
    host::writeTerminalLine(failureLine(failure));

    machine::Keyboard& keyboard = r.machine.keyboard;
    keyboard.discardAll();
    keyboard.takeCtrlBreak();
    // The handler of the minute event does not run during the report.
    platform::MinuteHold hold(r);
    while (keyboard.empty() && !keyboard.takeCtrlBreak() && !r.machine.quitRequested())
        platform::waitForNextEvent(platform::WakeOn::Key);
    return 1;
}
