#pragma once
// How the command interpreter finds a command's program; the drive check
// looks the same way.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class DosDrives;

// The program a command names, found as the command interpreter finds it:
// a name with a drive or a separator is a DOS path; a bare name is looked
// for in the current directory (also with .COM, .EXE, .BAT), then on the
// host PATH `pathValue` (also in lower case). Nothing when it is nowhere.
std::optional<std::filesystem::path> findCommandProgram(const DosDrives& drives, const std::string& name,
                                                        const std::string& pathValue);

}  // namespace platform
