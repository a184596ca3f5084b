#pragma once
// Where the program's own files are: beside the binary in a build tree, or
// below the installation prefix (share/tessarin, libexec/tessarin) after an
// install. Both are found from the folder of the running binary, so an
// installation can be moved as a whole (DESTDIR, a relocated prefix).
#include <filesystem>

namespace app {

struct ProgramFiles {
    // The drive new users' drives are made from; empty when there is none.
    std::filesystem::path demoDrive;
    // The helper programs a drive's marker files stand for: libexec/tessarin
    // after an install, helpers/ in a build tree.
    std::filesystem::path helperFolder;
    // The command interpreter for a drive without a COMMAND.COM of its own.
    std::filesystem::path commandInterpreter;
};

ProgramFiles findProgramFiles(const std::filesystem::path& programFolder);

}  // namespace app
