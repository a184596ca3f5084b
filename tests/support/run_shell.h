#pragma once
// Runs the real binary headless on a drive folder with a script and
// collects what it wrote.
#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct ShellRun {
    int exitStatus = -1;
    std::string standardError;
    std::string textOut;          // --text-out
    long peakMemoryKb = 0;        // the process's peak resident set
    std::filesystem::path folder; // where screenshots and captures went
};

// `script` is written to a file; `extraArgs` come after the drive and
// script options. Screenshot names in the script are relative to
// `ShellRun::folder`, which is also the working directory.
ShellRun runShell(const std::filesystem::path& drive, const std::string& script,
                  const std::vector<std::string>& extraArgs = {});

std::string readWholeFile(const std::filesystem::path& path);

}  // namespace test
