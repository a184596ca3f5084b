#include <cstdio>

#include "platform/dos_paths.h"
#include "platform/runtime.h"

void EndProgram(Where where) {
    (void)where;
    // Files are closed by the dispatcher on its way out, as for every end.
    throw ProgramEnd{};
}

void EndProgramAfterFailure(const std::string& message, Where where) {
    (void)where;
    std::fprintf(stderr, "tessarin: %s\n", message.c_str());
    platform::holdLastMessage();
    throw ProgramEnd{1};
}

void EndProgramAfterFileFailure(const std::string& message, const std::string& dosPath, Where where) {
    (void)where;
    const std::string hostPath = platform::runtime().drives->hostPathFor(dosPath).string();
    std::fprintf(stderr, "tessarin: %s: %s (%s)\n", message.c_str(), dosPath.c_str(),
                 hostPath.empty() ? "on no drive of this PC" : hostPath.c_str());
    throw ProgramEnd{1};
}
