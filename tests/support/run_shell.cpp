/*
 * Runs the built shell in a temporary folder made for each run and hands back its exit status,
 * peak memory and output. startShellOn makes the folder, has the drive trusted if it is the
 * user's, writes the script and starts the process; finishShell waits for it and reads the files
 * it left there. Nothing removes the folder between these halves: the ShellRun from finishShell
 * takes it over and deletes it, so a started run must be finished, and only once.
 */
#include "support/run_shell.h"

#include <fstream>
#include <sstream>

#include "support/shell_starter.h"
#include "support/temp_folder.h"

extern char** environ;

namespace test {

namespace {

// The test's environment with `changes` applied, as "NAME=value" lines.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> lines;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        // A changed variable is left out here and added below, so its name does not appear twice.
        // With HOME in `changes`, "HOME=/root" is cut to "HOME" and skipped, while "HOMEPAGE=x"
        // stays because whole names are compared.
        if (!changes.count(line.substr(0, line.find('=')))) lines.push_back(line);
    }
    for (const auto& [name, value] : changes) lines.push_back(name + "=" + value);
    return lines;
}

}  // namespace

namespace {
void removeFolder(const std::filesystem::path& folder) {
    // With an error code a failed removal does not throw, which would end the test program from
    // the destructor or the noexcept move.
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}
}  // namespace

// The members have their defaults by now, so the assignment finds an empty folder path and removes
// nothing.
ShellRun::ShellRun(ShellRun&& other) noexcept { *this = std::move(other); }

ShellRun& ShellRun::operator=(ShellRun&& other) noexcept {
    if (this == &other) return *this;
    removeFolder(folder);
    exitStatus = other.exitStatus;
    standardError = std::move(other.standardError);
    textOut = std::move(other.textOut);
    peakMemoryKb = other.peakMemoryKb;
    folder = std::move(other.folder);
    // A moved-from path may still hold its old value; without this the other object's destructor
    // could delete the folder this one now owns.
    other.folder.clear();
    return *this;
}

ShellRun::~ShellRun() { removeFolder(folder); }

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // For a file that cannot be opened nothing is inserted, and the result is an empty string
    // rather than an error.
    text << in.rdbuf();
    return text.str();
}

namespace {

void trustDrive(const std::filesystem::path& drive, const std::vector<std::string>& environment,
                const std::filesystem::path& folder) {
    const pid_t process = startProgram({TESSARIN_BUILD_DIR "/tessarin", "--quiet", "--trust-drive", drive.string()},
                                       environment, folder, folder / "trust-stderr.txt");
    // The shell proper starts only after this returns, so the trusting run has ended by then.
    waitForProgram(process);
}

StartedShell startShellOn(const std::filesystem::path& drive, const std::string& script,
                          const std::vector<std::string>& extraArgs,
                          const std::map<std::string, std::string>& environment, DriveOwner owner) {
    StartedShell started;
    started.folder = makeTempFolder("run");
    if (owner == DriveOwner::User) trustDrive(drive, childEnvironment(environment), started.folder);
    // The unnamed stream closes at the end of this statement, so the whole script is on file
    // before the shell starts.
    std::ofstream(started.folder / "script.txt", std::ios::binary) << script;
    std::vector<std::string> arguments = {TESSARIN_BUILD_DIR "/tessarin",
                                          "--headless",
                                          "--drive",
                                          "C=" + drive.string(),
                                          "--script",
                                          (started.folder / "script.txt").string(),
                                          "--text-out",
                                          (started.folder / "text.txt").string()};
    arguments.insert(arguments.end(), extraArgs.begin(), extraArgs.end());
    started.process =
        startProgram(arguments, childEnvironment(environment), started.folder, started.folder / "stderr.txt");
    return started;
}

}  // namespace

void trustAsOwnDrive(const std::filesystem::path& drive) {
    const std::filesystem::path folder = makeTempFolder("trust");
    trustDrive(drive, childEnvironment({}), folder);
    removeFolder(folder);
}

StartedShell startShell(const std::filesystem::path& drive, const std::string& script,
                        const std::vector<std::string>& extraArgs,
                        const std::map<std::string, std::string>& environment) {
    return startShellOn(drive, script, extraArgs, environment, DriveOwner::User);
}

ShellRun runShellOnForeignDrive(const std::filesystem::path& drive, const std::string& script,
                                const std::vector<std::string>& extraArgs) {
    return finishShell(startShellOn(drive, script, extraArgs, {}, DriveOwner::Stranger));
}

ShellRun finishShell(const StartedShell& started) {
    ShellRun run;
    // Taken over before the wait, so that the folder is removed even if a later step throws.
    run.folder = started.folder;
    const ProgramExit exit = waitForProgram(started.process);
    run.exitStatus = exit.status;
    run.peakMemoryKb = exit.peakMemoryKb;
    run.standardError = readWholeFile(run.folder / "stderr.txt");
    run.textOut = readWholeFile(run.folder / "text.txt");
    return run;
}

ShellRun runShell(const std::filesystem::path& drive, const std::string& script,
                  const std::vector<std::string>& extraArgs) {
    return finishShell(startShell(drive, script, extraArgs));
}

std::string checkDriveHint(const std::filesystem::path& drive) {
    return "tessarin: tessarin --check-drive " + drive.string() +
           " lists every problem the shell would meet on the drive\n";
}

}  // namespace test
