// The 40 link files: what LoadLinks reads at start, and what a click on a
// shown link does with its directory and command.
#include <algorithm>

#include "dos/path_rules.h"
#include "drive_check/checks.h"
#include "host/system/file_set_journal.h"
#include "host/system/host_programs.h"

namespace drive_check {

namespace {

// The loop in checkLinks runs from 1 to this number inclusive, so the files are 1.lnk to 40.lnk.
constexpr int kSlots = 40;
// In order these are y, caption, directory and command, at indices 0 to 3 of the lines read. Lines
// after the fourth play no part in the check.
constexpr std::size_t kLinkLines = 4;
// RunCommand takes at most this many characters.
constexpr std::size_t kLongestCommandLine = 124;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Tries the directory on a local copy, so the current directory in context.drives stays as it was
// and one link's directory cannot affect how the next link is resolved.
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

// Reports at most one problem per command, in this order: too long, DOSBox needed but absent,
// program not found. The directory line comes along because a relative program name depends on it.
void checkCommand(Context& context, const std::string& file, const ShellLine& directory, const ShellLine& line) {
    // Exactly 124 characters pass and 125 are reported. A command that is too long is not looked
    // up as well.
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
    // checkLink has already passed this same directory line to checkDirectory, which reported it,
    // so nothing more is said here. Without the directory a lookup would start from the wrong
    // place.
    if (drives.changeDirectory(directory.text) != platform::PathError::None) return;
    const FoundProgram program = findProgram(drives, line.text, context.variable("PATH"));
    if (program.found) {
        // A DOS program runs in DOSBox, which must be on the host.
        const bool batchFile = dos::sameNameIgnoringCase(program.hostPath.extension().string(), ".bat");
        // Three kinds of program need no DOSBox: built-in commands, which have no host file, batch
        // files, and files the host can run itself. For example, a game.exe of kind Other is
        // reported only when no dosbox is found on PATH.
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

// The lines ReadLine gives of these bytes: each up to a CR, which takes the
// LF after it along.
ShellLines shellLinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\r', at), bytes.size());
        lines.push_back(bytes.substr(at, end - at));
        at = end + 1;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return ShellLines::fromShellLines(lines);
}

// A change of the link editor that the next start carries out.
struct PendingChange {
    std::filesystem::path folder;  // on the host
    host::JournalReading journal;
};

// Reports the folder's journal, when there is one the next start does
// something with.
void checkJournal(Context& context, const std::string& folder, const PendingChange& pending) {
    const std::string file = folder + host::kFileSetJournal;
    switch (pending.journal.state) {
        case host::JournalReading::State::Committed:
            context.report(file, 0,
                           "a change of the links that a stop cut short waits in this journal: the next start "
                           "carries it out, and the links are checked here as it leaves them",
                           "start the shell once, which finishes it");
            break;
        case host::JournalReading::State::Refused:
            context.report(file, pending.journal.line,
                           "the shell refuses this link journal, as " + pending.journal.why +
                               ": it leaves it as it is, shows the links as they are and saves no change of a link "
                               "while it is there",
                           "remove the file if it holds no change of yours");
            break;
        case host::JournalReading::State::Unreadable:
            context.report(file, 0,
                           "the journal of a change of the links cannot be read (" + pending.journal.why +
                               "): the shell shows the links as they are",
                           "make it readable (chmod u+r)");
            break;
        case host::JournalReading::State::CutShort:
        case host::JournalReading::State::None:
            break;
    }
}

// The link file's lines as the next start reads them: a pending change's
// new content, else the file.
std::optional<ShellLines> linesAtNextStart(Context& context, const std::string& file, const PendingChange& pending) {
    const platform::DosDrives::Resolved found = context.drives.resolve(file);
    if (found.error == platform::PathError::None && found.exists) {
        const std::optional<std::string> bytes = host::pendingContent(
            context.setup.driveC, pending.folder, pending.journal, found.hostPath.filename().string());
        if (bytes) return shellLinesOf(*bytes);
    }
    // LoadLinks reads the first line, and the three after it only for a
    // shown link: never more of the file, however large it is.
    std::optional<ShellLines> lines = context.readLines(file, "at start", 1);
    if (lines && !lines->empty() && lines->lines().front().text == "y")
        lines = context.readLines(file, "at start", kLinkLines);
    return lines;
}

// Returns whether the shell shows the link.
bool checkLink(Context& context, const std::string& file, int slot, const PendingChange& pending) {
    std::optional<ShellLines> lines = linesAtNextStart(context, file, pending);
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
    const PendingChange pending{found.hostPath, host::readFileSetJournal(context.setup.driveC, found.hostPath)};
    checkJournal(context, folder, pending);
    bool anyShown = false;
    for (int slot = 1; slot <= kSlots; ++slot)
        anyShown = checkLink(context, folder + std::to_string(slot) + ".lnk", slot, pending) || anyShown;
    return anyShown;
}

}  // namespace drive_check
