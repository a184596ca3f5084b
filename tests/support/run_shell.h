#pragma once
// Runs the real binary headless on a drive folder with a script and
// collects what it wrote.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

// Owns its folder, which goes with it.
struct ShellRun {
    int exitStatus = -1;
    std::string standardError;
    std::string textOut;          // --text-out
    long peakMemoryKb = 0;        // the process's peak resident set
    std::filesystem::path folder; // where screenshots and captures went

    ShellRun() = default;
    ShellRun(ShellRun&& other) noexcept;
    ShellRun& operator=(ShellRun&& other) noexcept;
    ~ShellRun();
};

// A run that has been started and not yet waited for.
struct StartedShell {
    pid_t process = -1;  // the shell's process id
    std::filesystem::path folder;
};

// Whose drive a run is on: the user's own (trusted first with
// --trust-drive, as a user does for a drive they copied), or a stranger's.
enum class DriveOwner { User, Stranger };

// `script` is written to a file; `extraArgs` come after the drive and
// script options. The drive is trusted as the user's own first. Screenshot names in the script are relative to
// `ShellRun::folder`, which is also the working directory.
ShellRun runShell(const std::filesystem::path& drive, const std::string& script,
                  const std::vector<std::string>& extraArgs = {});

// The same in two halves, so that several runs can go on at once;
// `environment` is added to (or replaces variables of) the test's own.
StartedShell startShell(const std::filesystem::path& drive, const std::string& script,
                        const std::vector<std::string>& extraArgs = {},
                        const std::map<std::string, std::string>& environment = {});
ShellRun finishShell(const StartedShell& started);

// What the user does for a drive of their own they copied: --trust-drive.
void trustAsOwnDrive(const std::filesystem::path& drive);

// A run on a drive that is not the user's own (not trusted here).
ShellRun runShellOnForeignDrive(const std::filesystem::path& drive, const std::string& script,
                                const std::vector<std::string>& extraArgs = {});

std::string readWholeFile(const std::filesystem::path& path);

// The line on standard error after every message that ends the shell.
std::string checkDriveHint(const std::filesystem::path& drive);

}  // namespace test
