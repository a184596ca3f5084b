#pragma once
// What a host file is and where the host PATH has a program: shared by the
// platform's process operations and the command interpreter.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host {

enum class HostFileKind { Missing, HostExecutable, Other };
// A host executable begins with the ELF magic or "#!".
HostFileKind hostFileKind(const std::filesystem::path& hostPath);

// The first executable regular file of that name on PATH, or empty.
std::filesystem::path findOnPath(const std::string& programName);
// The same on the folders of `pathValue` (a PATH value, folders separated by ':').
std::filesystem::path findOnPath(const std::string& programName, const std::string& pathValue);
// The same, where a regular file that is not executable counts too when
// `alsoProgram` says so (a helper's marker stands for a program).
std::filesystem::path findOnPath(const std::string& programName, const std::string& pathValue,
                                 const std::function<bool(const std::filesystem::path&)>& alsoProgram);

// The environment of this process as a map.
std::map<std::string, std::string> hostEnvironment();

// A program's arguments and environment in the form exec and posix_spawn
// take them: the strings, and arrays of pointers to them ending in null.
class ExecVectors {
public:
    ExecVectors(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment);
    ExecVectors(const ExecVectors&) = delete;
    ExecVectors& operator=(const ExecVectors&) = delete;

    bool empty() const { return arguments_.empty(); }
    const char* program() const { return arguments_.front().c_str(); }
    char* const* argv() const { return argv_.data(); }
    char* const* envp() const { return envp_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<std::string> entries_;  // "NAME=value"
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

}  // namespace host
