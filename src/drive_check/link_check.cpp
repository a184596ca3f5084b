// The 40 link files: what LoadLinks reads at start, and what a click on a
// shown link does with its directory and command.
#include "dos/path_rules.h"
#include "drive_check/checks.h"
#include "host/system/host_programs.h"

namespace drive_check {

namespace {

constexpr int kSlots = 40;
constexpr std::size_t kLinkLines = 4;
// RunCommand takes at most this many characters.
constexpr std::size_t kLongestCommandLine = 124;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

void checkDirectory(Context& context, const std::string& file, const ShellLine& line) {
    // As ChangeDirectory makes it current, on a copy of the drives.
    platform::DosDrives drives = context.drives;
    if (drives.changeDirectory(line.text) == platform::PathError::None) return;
    context.report(file, line.number,
                   "the link's directory " + quoted(line.text) + " does not exist (" +
                       context.drives.hostPathFor(line.text).string() +
                       "): a click on the link ends the shell with \"Path not found\"",
                   "make the folder, or name an existing one on line 3");
}

void checkCommand(Context& context, const std::string& file, const ShellLine& directory, const ShellLine& line) {
    if (line.text.size() > kLongestCommandLine) {
        context.report(file, line.number,
                       "the command has " + std::to_string(line.text.size()) +
                           " characters, more than the 124 a DOS command line holds: a click on the link ends the "
                           "shell with \"Illegal function call\"",
                       "shorten it, e.g. with a batch file that holds the long line");
        return;
    }
    // The command runs in the link's directory.
    platform::DosDrives drives = context.drives;
    if (drives.changeDirectory(directory.text) != platform::PathError::None) return;
    const FoundProgram program = findProgram(drives, line.text, context.variable("PATH"));
    if (program.found) {
        // A DOS program runs in DOSBox, which must be on the host.
        const bool batchFile = dos::sameNameIgnoringCase(program.hostPath.extension().string(), ".bat");
        if (!program.builtIn && !batchFile &&
            host::hostFileKind(program.hostPath) == host::HostFileKind::Other &&
            host::findOnPath("dosbox", context.variable("PATH")).empty())
            context.report(file, line.number,
                           "the command starts the DOS program " + program.hostPath.filename().string() +
                               ", which runs in DOSBox, and DOSBox is not installed: a click on the link shows why "
                               "instead",
                           "install DOSBox (apt-get install dosbox)");
        return;
    }
    context.report(file, line.number,
                   "the program of the command " + quoted(line.text) +
                       " is found neither on the drive nor on the host's PATH: a click on the link shows \"Bad command "
                       "or file name\"",
                   "install the program, or name one that is there");
}

// Returns whether the shell shows the link.
bool checkLink(Context& context, const std::string& file, int slot) {
    // LoadLinks reads the first line, and the three after it only for a
    // shown link: never more of the file, however large it is.
    std::optional<ShellLines> lines = context.readLines(file, "at start", 1);
    if (lines && !lines->empty() && lines->lines().front().text == "y")
        lines = context.readLines(file, "at start", kLinkLines);
    if (!lines) return false;
    if (lines->empty()) {
        context.report(file, 1, "the file is empty: the shell ends at start with \"Input past end of file\"",
                       "write \"n\" on its first line for a free slot, or the four lines of a link");
        return false;
    }
    const ShellLine& first = lines->lines().front();
    if (first.text == "y") {
        context.reportLoneLf(file, *lines, kLinkLines,
                             first.endsInLoneLf ? "its first line is not \"y\" and the link is not shown"
                                                : "the link's caption, directory or command gets the next line too");
        if (lines->lines().size() < kLinkLines) {
            context.report(file, static_cast<int>(lines->lines().size()),
                           "a shown link needs four lines (y, caption, directory, command) and this one has " +
                               std::to_string(lines->lines().size()) +
                               ": the shell ends at start with \"Input past end of file\"",
                           "add the missing lines, or write \"n\" on line 1 for a free slot");
            return false;
        }
        if (!first.endsInLoneLf)
            context.captions.push_back({file, lines->lines()[1].number, slot, lines->lines()[1].text});
        checkDirectory(context, file, lines->lines()[2]);
        checkCommand(context, file, lines->lines()[2], lines->lines()[3]);
        return !first.endsInLoneLf;
    }
    // A free slot is written as an empty line or "n"; anything else looks
    // like a link the shell will not show.
    if (first.text.empty() || first.text == "n") {
        context.reportLoneLf(file, *lines, 1, "the slot is free as meant, but a y written on its first line would not show");
        return false;
    }
    context.report(file, 1,
                   "the first line is " + quoted(first.text) +
                       ", neither \"y\" nor a free slot: the shell shows a link only for a lower-case y alone on "
                       "the line, and takes this one for a free slot",
                   "write y to show the link, or n for a free slot");
    return false;
}

}  // namespace

bool checkLinks(Context& context, const std::string& homeDir) {
    const std::string folder = homeDir + "desktop\\";
    const platform::DosDrives::Resolved found = context.drives.resolve(folder);
    if (found.error != platform::PathError::None || !found.isDirectory) {
        context.report(homeDir + "desktop", 0,
                       "the folder of the link files is missing: the shell ends at start with \"Path not found\"",
                       "make it and put the link files 1.lnk to 40.lnk in it (tessarin --init-drive DIR makes a "
                       "drive that has them)");
        return false;
    }
    bool anyShown = false;
    for (int slot = 1; slot <= kSlots; ++slot)
        anyShown = checkLink(context, folder + std::to_string(slot) + ".lnk", slot) || anyShown;
    return anyShown;
}

}  // namespace drive_check
