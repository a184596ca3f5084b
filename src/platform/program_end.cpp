#include "host/common/terminal_lines.h"
#include "platform/command_report.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

namespace {

// The failure said on standard error, in the window's title and, in a
// window, kept on the screen for a while; then what the shell wrote is
// saved and the program ends with status 1.
[[noreturn]] void endAfter(const std::string& text, Where where) {
    platform::Runtime& r = platform::runtime();
    host::writeTerminalLine(text);
    platform::printCheckDriveHint();
    r.host.setTitleNotice(text);
    platform::holdLastMessage();
    platform::saveAllFiles(where);
    throw ProgramEnd{1};
}

}  // namespace

// The shell's own end saves what it wrote, as closing each file would; a
// file that cannot be saved ends the shell with its failure. Whatever else
// ends the program discards the files still open (FileTable::discardAll).
void EndProgram(Where where) {
    platform::saveAllFiles(where);
    // A command that failed just before (pc1 not set up) is explained in the
    // window before it closes.
    platform::holdCommandNotice(platform::runtime());
    throw ProgramEnd{};
}

void EndProgramAfterFailure(const std::string& message, Where where) { endAfter(message, where); }

void EndProgramAfterFileFailure(const std::string& message, const std::string& dosPath, Where where) {
    const std::string hostPath = platform::runtime().drives->hostPathFor(dosPath).string();
    endAfter(message + ": " + dosPath + " (" + (hostPath.empty() ? "on no drive of this PC" : hostPath) + ")", where);
}
