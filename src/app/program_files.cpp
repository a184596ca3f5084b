/*
 * Probes the disk for the installed layout first and falls back to the build tree's, separately
 * for the demo drive and for the helpers.
 */
#include "app/program_files.h"

#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

bool isFolder(const fs::path& path) {
    // With an error_code, a path that is missing or cannot be examined counts as false instead of
    // throwing.
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

ProgramFiles findProgramFiles(const fs::path& programFolder) {
    // The installed places, relative to the binary's folder (from CMake's
    // install directories).
    const fs::path installedData = (programFolder / TESSARIN_DATA_FROM_BINARY).lexically_normal();
    const fs::path installedPrograms = (programFolder / TESSARIN_LIBEXEC_FROM_BINARY).lexically_normal();

    ProgramFiles files;
    if (isFolder(installedData / "drive-c")) files.demoDrive = installedData / "drive-c";
    else if (isFolder(programFolder / "demo-drive")) files.demoDrive = programFolder / "demo-drive";

    // The fallback is not probed, so both helper paths are set even when no interpreter stands
    // there.
    files.helperFolder = isFile(installedPrograms / "tessarin-command") ? installedPrograms : programFolder / "helpers";
    files.commandInterpreter = files.helperFolder / "tessarin-command";
    return files;
}

}  // namespace app
