#include <cstdio>

#include "platform/command_report.h"
#include "platform/dos_paths.h"
#include "platform/runtime.h"

namespace {

// The failure said on standard error, in the window's title and, in a
// window, kept on the screen for a while; then the program ends with status 1.
[[noreturn]] void endAfter(const std::string& text) {
    platform::Runtime& r = platform::runtime();
    std::fprintf(stderr, "tessarin: %s\n", text.c_str());
    platform::printCheckDriveHint();
    r.host.setTitleNotice(text);
    platform::holdLastMessage();
    throw ProgramEnd{1};
}

}  // namespace

void EndProgram(Where where) {
    (void)where;
    // A command that failed just before (pc1 not set up) is explained in the
    // window before it closes.
    platform::holdCommandNotice(platform::runtime());
    // Files are closed by the dispatcher on its way out, as for every end.
    throw ProgramEnd{};
}

void EndProgramAfterFailure(const std::string& message, Where where) {
    (void)where;
    endAfter(message);
}

void EndProgramAfterFileFailure(const std::string& message, const std::string& dosPath, Where where) {
    (void)where;
    const std::string hostPath = platform::runtime().drives->hostPathFor(dosPath).string();
    endAfter(message + ": " + dosPath + " (" + (hostPath.empty() ? "on no drive of this PC" : hostPath) + ")");
}
