#include <cstdio>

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
