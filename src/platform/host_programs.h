#pragma once
// What a host file is and where the host PATH has a program: shared by the
// platform's process operations and the command interpreter.
#include <filesystem>
#include <string>

namespace platform {

enum class HostFileKind { Missing, HostExecutable, Other };
// A host executable begins with the ELF magic or "#!".
HostFileKind hostFileKind(const std::filesystem::path& hostPath);

// The first executable regular file of that name on PATH, or empty.
std::filesystem::path findOnPath(const std::string& programName);
// The same on the folders of `pathValue` (a PATH value, folders separated by ':').
std::filesystem::path findOnPath(const std::string& programName, const std::string& pathValue);

}  // namespace platform
