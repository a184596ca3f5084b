/*
 * Finds, makes, records and checks the folders that serve as drive C:, for a normal start as well
 * as for the tasks that end the program with an exit status. A folder made here is filled by
 * makeDrive and then recorded in the trust store, which IsOwnDrive consults beside the default
 * folder. The check and the start notice share checkSetup, so both judge the drive in the same
 * environment. Nothing is kept between calls: the default folder and the trust store are worked
 * out from the environment variables each time.
 */
#include "app/drive_tasks.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "app/drive_lock.h"
#include "app/user_drive.h"
#include "drive_check/drive_check.h"
#include "host/common/terminal_lines.h"
#include "host/system/trusted_drives.h"

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path ownDriveFolder() { return userDriveFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

fs::path trustStore() { return host::trustedDrivesFolder(std::getenv); }

// A drive the shell made for the user is theirs; should that not be
// recorded, the run goes on and its links ask before they run host programs.
void recordMadeDrive(const fs::path& folder) {
    if (const std::string error = host::trustDrive(trustStore(), folder); !error.empty())
        host::writeTerminalLine("cannot record " + folder.string() + " as your own drive: " + error);
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The DOS environment the shell would give its programs: the host's, with
// the defaults it lacks, and drive C:'s folder at the end of PATH.
std::map<std::string, std::string> shellEnvironment(const CommandLine& line, const fs::path& driveC) {
    std::map<std::string, std::string> environment;
    // The host's value wins even when it is empty; a name with neither a host value nor a fallback
    // stays out of the map.
    auto take = [&](const char* name, std::optional<std::string> fallback) {
        if (const char* value = std::getenv(name)) environment[name] = value;
        else if (fallback) environment[name] = *fallback;
    };
    take("BLASTER", line.soundBlaster.present ? std::optional(machine::blasterValue(line.soundBlaster)) : std::nullopt);
    take("COMSPEC", "C:\\COMMAND.COM");
    take("PATH", "");
    std::string& path = environment["PATH"];
    // With a host PATH of /usr/bin and the drive in /home/u/d this gives /usr/bin:/home/u/d. An
    // empty PATH gets no colon, because an empty entry at the front would mean the current
    // directory.
    if (!path.empty()) path += ':';
    path += driveC.string();
    return environment;
}

}  // namespace

std::optional<fs::path> OpenOwnDrive(const ProgramFiles& files, bool quiet) {
    const fs::path folder = ownDriveFolder();
    if (folder.empty()) {
        host::writeTerminalLine("HOME is not set, so there is no drive of your own; give one with --drive C=FOLDER");
        return std::nullopt;
    }
    // A folder that is already there is used as it is, even an empty one, and is not recorded:
    // IsOwnDrive knows the default folder by its identity.
    if (isFolder(folder)) return folder;
    if (const std::string error = makeDrive(files.demoDrive, folder); !error.empty()) {
        host::writeTerminalLine("cannot make your drive C: " + error + "; give one with --drive C=FOLDER");
        return std::nullopt;
    }
    recordMadeDrive(folder);
    if (!quiet) host::writeTerminalLine("made your drive C: in " + folder.string() + " from the demo drive");
    return folder;
}

int RunInitDrive(const CommandLine& line, const ProgramFiles& files) {
    const fs::path& folder = line.taskFolder;
    std::error_code error;
    // A missing folder and an empty one both pass. makeDrive would refuse a filled one too, but
    // its failures end in status 1, so the test here is what gives status 2.
    if (fs::exists(folder, error) && !(fs::is_directory(folder, error) && fs::is_empty(folder, error))) {
        host::writeTerminalLine("--init-drive " + folder.string() + ": the folder is not empty (or not a folder)");
        return 2;
    }
    if (const std::string failure = makeDrive(files.demoDrive, folder); !failure.empty()) {
        host::writeTerminalLine("--init-drive: " + failure);
        return 1;
    }
    recordMadeDrive(folder);
    if (!line.quiet) host::writeTerminalLine("made a fresh drive C: in " + folder.string());
    return 0;
}

int RunTrustDrive(const CommandLine& line) {
    const fs::path& folder = line.taskFolder;
    if (!isFolder(folder)) {
        host::writeTerminalLine("--trust-drive " + folder.string() + ": no such folder");
        return 2;
    }
    if (const std::string error = host::trustDrive(trustStore(), folder); !error.empty()) {
        host::writeTerminalLine("--trust-drive: " + error);
        return 1;
    }
    if (!line.quiet)
        host::writeTerminalLine("the drive in " + folder.string() +
                                " is your own now: its links run host programs without asking");
    return 0;
}

bool IsOwnDrive(const fs::path& driveC) {
    // Folders are compared by identity, not by the text of their paths. An empty identity has to
    // be turned away first, or two folders without one would count as equal.
    const std::string identity = host::folderIdentity(driveC);
    if (identity.empty()) return false;
    const fs::path own = ownDriveFolder();
    return (!own.empty() && host::folderIdentity(own) == identity) || host::isTrustedDrive(trustStore(), driveC);
}

std::string TrustDriveAlways(const fs::path& driveC) { return host::trustDrive(trustStore(), driveC); }

namespace {

drive_check::Setup checkSetup(const CommandLine& line, const ProgramFiles& files, const fs::path& folder) {
    drive_check::Setup setup;
    // Made absolute before shellEnvironment puts it into PATH, so that the entry does not depend
    // on the working directory.
    setup.driveC = fs::absolute(folder);
    setup.startDirectory = line.cwd;
    setup.card = line.soundBlaster;
    setup.environment = shellEnvironment(line, setup.driveC);
    setup.bundledInterpreter = files.commandInterpreter;
    setup.helperFolder = files.helperFolder;
    return setup;
}

}  // namespace

int RunCheckDrive(const CommandLine& line, const ProgramFiles& files) {
    // The folder named with the task comes first, then the one mapped to C (the last, if C is
    // mapped more than once), then the user's default drive, which is looked up but not made here.
    fs::path folder = line.taskFolder;
    if (folder.empty()) {
        for (const auto& [letter, mapped] : line.drives)
            if (letter == 'C') folder = mapped;
    }
    if (folder.empty()) folder = ownDriveFolder();
    if (folder.empty() || !isFolder(folder)) {
        host::writeTerminalLine("--check-drive: no drive folder " + folder.string() +
                                " (your own drive is made at the first start)");
        return 2;
    }
    const drive_check::Setup setup = checkSetup(line, files, folder);
    std::vector<drive_check::Problem> problems = drive_check::checkDrive(setup);
    if (line.fixLineEnds) {
        // No shell may write the drive while its files are replaced.
        std::string lockError;
        // The lock lives to the end of this block, so it covers the second check as well as the
        // rewriting.
        const std::optional<DriveLock> lock = DriveLock::take(setup.driveC, lockError);
        if (!lock) {
            host::writeTerminalLine("--fix: " + lockError);
            return 2;
        }
        for (const drive_check::FixedFile& fixed : drive_check::fixLineEnds(setup.driveC, problems)) {
            if (fixed.error.empty())
                std::cout << "Fixed the line ends of " << fixed.dosPath << " (" << fixed.hostPath.string() << ")\n";
            else
                host::writeTerminalLine("--fix: cannot rewrite " + fixed.dosPath + " (" + fixed.hostPath.string() +
                                        "): " + fixed.error);
        }
        // Checked afresh, so that the list and the exit status tell what is left after the
        // rewriting, not what was found before it.
        problems = drive_check::checkDrive(setup);
    }
    for (const drive_check::Problem& problem : problems) std::cout << drive_check::describeProblem(problem) << "\n";
    if (problems.empty()) std::cout << "The drive in " << setup.driveC.string() << " has no problems the shell would meet.\n";
    return problems.empty() ? 0 : 1;
}

void NoteLoneLfFiles(const CommandLine& line, const ProgramFiles& files, const fs::path& driveC) {
    drive_check::Setup setup = checkSetup(line, files, driveC);
    setup.lineEndsOnly = true;
    std::string names;
    std::string last;
    for (const drive_check::Problem& problem : drive_check::checkDrive(setup)) {
        // Only the name before is remembered, which is enough while a file's problems come one
        // after another: A, A, B becomes "A, B", but A, B, A would name A twice.
        if (problem.kind != drive_check::ProblemKind::LoneLf || problem.dosPath == last) continue;
        names += (names.empty() ? "" : ", ") + problem.dosPath;
        last = problem.dosPath;
    }
    if (names.empty()) return;
    host::writeTerminalLine("lines that end in LF alone, which the shell does not read as lines, in " + names +
                            ": tessarin --check-drive --fix " + host::shellWord(setup.driveC.string()) +
                            " rewrites them with CR LF");
}

}  // namespace app
