// The report of a fatal failure, written through the text cursor like any
// output, in whatever screen mode is active, as one line on standard error
// that also names the file, and in the window's title.
#include "host/common/terminal_lines.h"
#include "platform/dos_paths.h"
#include "platform/minute_event.h"
#include "platform/runtime.h"

namespace {

// The failure as one line, without "tessarin: " and a line end.
std::string failureText(const FatalFailure& failure) {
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

std::string StandardErrorLine(const FatalFailure& failure) { return "tessarin: " + failureText(failure) + "\n"; }

namespace platform {

void printCheckDriveHint() {
    Runtime& r = runtime();
    std::string command = "tessarin --check-drive";
    if (r.drives->isMapped('C')) {
        command += ' ';
        command += host::shellWord(r.drives->hostFolder('C').string());
    }
    host::writeTerminalLine(command + " lists every problem the shell would meet on the drive");
}

}  // namespace platform

int ReportFatalFailure(const FatalFailure& failure) {
    platform::Runtime& r = platform::runtime();
    auto write = [](const std::string& text) {
        for (char c : text) platform::putCharacter(static_cast<std::uint8_t>(c));
    };
    if (r.cursorColumn != 1) platform::putLineEnd();
    write(std::string(failure.message()) + " in " + failure.where);
    platform::putLineEnd();
    write("Hit any key to return to system");
    host::writeTerminalLine(failureText(failure));
    // Ctrl+Break is the user's own doing, not the drive's.
    if (failure.failure != Failure::Break) platform::printCheckDriveHint();
    r.host.setTitleNotice(failureText(failure));

    machine::Keyboard& keyboard = r.machine.keyboard;
    keyboard.discardAll();
    keyboard.takeCtrlBreak();
    // The handler of the minute event does not run during the report.
    platform::MinuteHold hold(r);
    while (keyboard.empty() && !keyboard.takeCtrlBreak() && !r.machine.quitRequested())
        platform::waitForNextEvent(platform::WakeOn::Key);
    return 1;
}
