#pragma once
// Host programs: what a file is, and running one to its end.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace command {

enum class ProgramKind {
    Missing,
    HostExecutable,  // begins with the ELF magic or "#!"
    DosImage,        // anything else
};

ProgramKind programKind(const std::filesystem::path& hostPath);

struct ProgramRun {
    int exitStatus = 0;  // 128 + the signal for a program killed by one
    int startError = 0;  // errno when the program could not be started
};

// Runs the program `executable` (arguments[0] the name it is started as, the
// file found on the drive) with this process's standard input and output, in
// `directory`, and waits for it.
ProgramRun runHostProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment,
                          const std::filesystem::path& directory);

}  // namespace command
