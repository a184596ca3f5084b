/*
 * Sets up the DOS environment the drive check runs in and turns what goes wrong with a file into
 * reported problems. The constructor maps the drive and installs the runtime, so a Context has to
 * exist before files are looked up or read through it. Reading goes from readLines through
 * findFile to ShellLines, and failures along the way end in report, which appends to the shared
 * problem list.
 */
#include "drive_check/checks.h"

#include <system_error>

namespace drive_check {

// Holds the Setup by reference, so the caller's object must outlive the Context. The drive is
// mapped before it is made current and before the start directory is entered.
Context::Context(const Setup& s)
    : setup(s), machine_(s.card), runtime_(machine_, host_, {}), drives(*runtime_.drives) {
    drives.mapDrive('C', setup.driveC);
    drives.setCurrentDrive('C');
    drives.changeDirectory(setup.startDirectory);
    platform::installRuntime(&runtime_);
}

// Clears the installed runtime rather than putting back an earlier one, so two Contexts must not
// overlap.
Context::~Context() { platform::installRuntime(nullptr); }

void Context::report(const std::string& dosPath, int line, std::string what, std::string fix, ProblemKind kind) {
    problems.push_back({dosPath, drives.hostPathFor(dosPath), line, std::move(what), std::move(fix), kind});
}

std::string Context::variable(const std::string& name) const {
    auto found = setup.environment.find(name);
    return found == setup.environment.end() ? std::string() : found->second;
}

// An empty result means the problem is already in the list, so callers need not report it again.
// With `when` as "at start", a missing file reads: the shell ends at start with "File not found".
std::optional<std::filesystem::path> Context::findFile(const std::string& dosPath, const std::string& when) {
    const platform::DosDrives::Resolved found = drives.resolve(dosPath);
    const std::string ends = "the shell ends " + when + " with ";
    if (found.error == platform::PathError::BadFileName) {
        report(dosPath, 0, "the name is not a DOS file name: " + ends + "\"Bad file name\"", "correct the name");
    } else if (found.error == platform::PathError::PathNotFound) {
        report(dosPath, 0, "a folder on the way to the file is missing: " + ends + "\"Path not found\"",
               "make the folder and the file, or copy them from the demo drive (tessarin --init-drive DIR)");
    } else if (!found.exists) {
        report(dosPath, 0, "the file is missing: " + ends + "\"File not found\"",
               "make it, or copy it from the demo drive (tessarin --init-drive DIR)");
    } else if (found.isDirectory) {
        report(dosPath, 0, "a folder stands where the file should be: " + ends + "\"Path/File access error\"",
               "put the file in its place");
    } else {
        // With an error code the test returns false instead of throwing, so a failed status query
        // is reported as not a plain file.
        std::error_code error;
        if (std::filesystem::is_regular_file(found.hostPath, error)) return found.hostPath;
        report(dosPath, 0, "this is not a plain file: " + ends + "\"Path/File access error\"",
               "put a plain file in its place");
    }
    return std::nullopt;
}

std::optional<ShellLines> Context::readLines(const std::string& dosPath, const std::string& when,
                                             std::size_t mostLines) {
    std::optional<std::filesystem::path> hostPath = findFile(dosPath, when);
    if (!hostPath) return std::nullopt;
    // Filled in by the read when it fails; the text also selects the advice given.
    std::string failure;
    std::optional<ShellLines> lines = ShellLines::read(dosPath, mostLines, failure);
    if (!lines)
        report(dosPath, 0, "the shell cannot read the file: it ends " + when + " with \"" + failure + "\"",
               failure == std::string("Permission denied") ? "make it readable (chmod u+r)"
                                                           : "write the file again, with lines of CR LF");
    return lines;
}

void Context::reportLoneLf(const std::string& dosPath, const ShellLines& lines, std::size_t count,
                           const std::string& consequence) {
    const ShellLine* line = lines.firstLoneLf(count);
    if (!line) return;
    report(dosPath, line->number,
           "the line ends in LF without CR, as files written on Linux do; the shell reads a line up to CR, so " +
               consequence,
           "end every line with CR LF: tessarin --check-drive --fix does it (so does unix2dos FILE, in the package "
           "dos2unix)",
           ProblemKind::LoneLf);
}

}  // namespace drive_check
