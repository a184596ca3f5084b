#pragma once
// What a run may have left behind: the temporary files of replacements
// (".NAME.<pid>-<n>.tmp") below a folder, and processes still running.
#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace test {

// Every temporary file of the program's naming below `folder`.
std::vector<std::filesystem::path> temporariesBelow(const std::filesystem::path& folder);

// The processes whose environment holds `marker` (NAME=VALUE): what a run
// started with that marker and what those started in turn.
std::vector<pid_t> processesMarked(const std::string& marker);

}  // namespace test
