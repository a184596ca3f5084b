#include <cstdio>

#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

// The shell's own end saves what it wrote, as closing each file would; a
// file that cannot be saved ends the shell with its failure. Whatever else
// ends the program discards the files still open (FileTable::discardAll).
void EndProgram(Where where) {
    platform::saveAllFiles(where);
    throw ProgramEnd{};
}

void EndProgramAfterFailure(const std::string& message, Where where) {
    std::fprintf(stderr, "tessarin: %s\n", message.c_str());
    platform::holdLastMessage();
    platform::saveAllFiles(where);
    throw ProgramEnd{1};
}

void EndProgramAfterFileFailure(const std::string& message, const std::string& dosPath, Where where) {
    const std::string hostPath = platform::runtime().drives->hostPathFor(dosPath).string();
    std::fprintf(stderr, "tessarin: %s: %s (%s)\n", message.c_str(), dosPath.c_str(),
                 hostPath.empty() ? "on no drive of this PC" : hostPath.c_str());
    platform::saveAllFiles(where);
    throw ProgramEnd{1};
}
