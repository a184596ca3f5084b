/*
 * Runs the checks of a drive in a fixed order and gathers what they find in one list of problems.
 * The installation folder comes first, because the later checks build their paths by appending
 * file names to it; without a usable folder the run ends there with what was reported so far. One
 * Context passes through the whole run: it holds the setup, the drives and the problems, and it
 * carries results from one check to a later one. A separate function turns a single problem into a
 * line of text.
 */
#include "drive_check/drive_check.h"

#include <system_error>

#include "drive_check/checks.h"

namespace drive_check {

namespace {

constexpr const char* kPointerFile = "C:\\DONT-DEL.ETE";
constexpr const char* kAtStart = "the shell ends at start with";

// Reads the installation folder from the pointer file; empty when the
// shell would not get past it. A line that fails only in a way the user
// can see at once (a missing backslash, a lone LF) still gives the folder
// it was meant to name, so that the rest of the drive is checked too.
std::string readHomeDir(Context& context) {
    // No value and an empty list are different results: the first ends the check here, the second
    // is a file without a first line and gets its own report.
    std::optional<ShellLines> lines = context.readLines(kPointerFile, "at start", 1);
    if (!lines) return {};
    if (lines->empty()) {
        context.report(kPointerFile, 1, std::string("the file is empty: ") + kAtStart + " \"Input past end of file\"",
                       "write the installation folder on its first line, e.g. C:\\TESSARIN\\ and CR LF");
        return {};
    }
    const ShellLine& first = lines->lines().front();
    context.reportLoneLf(kPointerFile, *lines, 1,
                         "the installation folder the shell reads goes on into the next line, and no file is "
                         "found in it");
    std::string homeDir = first.text;
    if (homeDir.empty()) {
        context.report(kPointerFile, 1, "the first line is empty: the shell looks for its files in the current folder",
                       "write the installation folder on the first line, e.g. C:\\TESSARIN\\");
        return {};
    }
    // The shell joins folder and file name as they stand, so C:\TESSARIN would give
    // C:\TESSARINPlume.qbf. The backslash is added after the report because the later checks join
    // names the same way.
    if (homeDir.back() != '\\') {
        context.report(kPointerFile, 1,
                       "the installation folder \"" + homeDir + "\" does not end in a backslash: the shell looks for \"" +
                           homeDir + "Plume.qbf\" and " + kAtStart + " \"File not found\"",
                       "end the line with a backslash: " + homeDir + "\\");
        homeDir += '\\';
    }
    const platform::DosDrives::Resolved folder = context.drives.resolve(homeDir);
    if (folder.error != platform::PathError::None || !folder.isDirectory) {
        context.report(homeDir, 0,
                       std::string("the installation folder named in ") + kPointerFile + " does not exist: " + kAtStart +
                           " \"" + (folder.error == platform::PathError::BadFileName ? "Bad file name" : "Path not found") +
                           "\"",
                       std::string("make the folder, or name the right one in ") + kPointerFile);
        return {};
    }
    // A blank is reported but does not stop the check, since the folder exists and its files can
    // still be examined.
    if (homeDir.find(' ') != std::string::npos)
        context.report(kPointerFile, 1,
                       "the installation folder \"" + homeDir +
                           "\" holds a blank, and the command lines the shell builds with it break there: the "
                           "speaker player does not play, and a change of the sound device is not saved",
                       "give the folder a name without blanks, and name it so in " + std::string(kPointerFile));
    return homeDir;
}

}  // namespace

std::vector<Problem> checkDrive(const Setup& setup) {
    Context context(setup);
    std::error_code error;
    // The overload with an error code returns false on a failure instead of throwing, so an
    // unreadable path is reported like a missing one.
    if (!std::filesystem::is_directory(setup.driveC, error)) {
        context.report("C:\\", 0, "the drive's folder does not exist", "give an existing folder");
        return context.problems;
    }
    const std::string homeDir = readHomeDir(context);
    if (homeDir.empty()) return context.problems;
    // These two checks report other kinds of problems as well, so the list is filtered once both
    // have run.
    if (setup.lineEndsOnly) {
        checkLinks(context, homeDir);
        checkSettings(context, homeDir);
        std::erase_if(context.problems, [](const Problem& problem) { return problem.kind != ProblemKind::LoneLf; });
        return context.problems;
    }
    const bool fontMeasures = checkFonts(context, homeDir);
    // Must run before checkCaptions, which measures the captions that checkLinks collects in the
    // context.
    const bool anyLink = checkLinks(context, homeDir);
    // Captions are measured from the font's own records, so a missing or damaged font leaves
    // nothing to measure them by.
    if (fontMeasures) checkCaptions(context, homeDir);
    const SoundSetting sound = checkSettings(context, homeDir);
    checkSounds(context, homeDir, sound);
    // Links and the speaker player run through the command interpreter.
    if (anyLink || sound.device == "1") checkCommandInterpreter(context);
    checkHelpers(context, homeDir);
    return context.problems;
}

std::string describeProblem(const Problem& problem) {
    std::string text = problem.dosPath + " (" +
                       (problem.hostPath.empty() ? std::string("on no drive") : problem.hostPath.string()) + ")";
    if (problem.line > 0) text += " line " + std::to_string(problem.line);
    text += ": " + problem.what + ". Fix: " + problem.fix + ".";
    return text;
}

}  // namespace drive_check
