#include "platform/dos_paths.h"
#include "platform/runtime.h"
#include "host/common/terminal_lines.h"

void EndProgram(Where where) {
    (void)where;
    // Files are closed by the dispatcher on its way out, as for every end.
    throw ProgramEnd{};
}

void EndProgramAfterFailure(const std::string& message, Where where) {
    (void)where;
    host::writeTerminalLine(message);
    platform::holdLastMessage();
    throw ProgramEnd{1};
}

void EndProgramAfterFileFailure(const std::string& message, const std::string& dosPath, Where where) {
    (void)where;
    const std::string hostPath = platform::runtime().drives->hostPathFor(dosPath).string();
    host::writeTerminalLine(message + ": " + dosPath + " (" + (hostPath.empty() ? "on no drive of this PC" : hostPath) + ")");
    throw ProgramEnd{1};
}
