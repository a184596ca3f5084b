/*
 * Reads the journal of a folder in stages and changes nothing on the disk. The entry is looked at,
 * its bytes are read up to a limit, the lines are parsed into renamings, and for a committed
 * journal the entries those renamings would touch are checked. Each stage can end the reading with
 * a state, and a failed look or read starts the sequence again. The path-based functions first
 * find the folder beneath the drive's root, and describeJournal turns the outcome into a message.
 */
#include "host/system/file_set_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/system/beneath_folder.h"

namespace host {

namespace {

// Cannot be taken for a temporary file's name, which starts with a dot. The code in
// file_set_replacement.cpp that writes the journal spells the same word, so the two must change
// together.
constexpr std::string_view kJournalEnd = "end";
constexpr std::string_view kTemporaryEnd = ".new";
// A host file name has at most 255 bytes: two names and their line ends a
// change, and the last line.
constexpr std::size_t kLongestName = 255;
// 40 * 2 * 256 bytes for the names and 4 for "end" and its line end: 20484.
constexpr std::size_t kLargestJournal = kMostFilesInASet * 2 * (kLongestName + 1) + kJournalEnd.size() + 1;
// What the drive check reads of a pending change's temporary file at most.
constexpr std::size_t kLargestPendingFile = 1 << 20;
// A read the host fails (an I/O error) is tried this often in all.
constexpr int kReadAttempts = 3;

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A name as a message can show it: bytes that are no printable ASCII as \xNN.
std::string shown(std::string_view name) {
    std::string text = "\"";
    for (const char c : name) {
        // As a plain char, a byte from 0x80 up could be negative and print as more than two
        // digits.
        const auto byte = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped too, so the name's end stays clear; a newline becomes
        // \x0a.
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    return text + "\"";
}

JournalReading refused(int line, std::string why) {
    JournalReading reading;
    reading.state = JournalReading::State::Refused;
    reading.line = line;
    reading.why = std::move(why);
    return reading;
}

JournalReading unreadable(int error) {
    JournalReading reading;
    reading.state = JournalReading::State::Unreadable;
    reading.why = std::string("it cannot be read (") + std::strerror(error) + ")";
    return reading;
}

// A plain file's bytes, at most one more than kLargestJournal; -1 for a
// read that failed, with errno set. O_NONBLOCK keeps a FIFO that took the
// journal's place since the look from holding the open.
int readBytes(int folder, std::string& bytes, bool& plain) {
    // O_NOFOLLOW makes the open fail on a link; the caller's next attempt then sees the link and
    // refuses it.
    const int descriptor = ::openat(folder, kFileSetJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return -1;
    struct stat info {};
    // Checks the file that was really opened, as the entry may have changed since the caller's
    // look. When it is not plain, nothing is read and the result is still 0, so the caller must
    // test `plain`.
    plain = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    // The extra byte shows the caller that a file is too long even if it grew after its size was
    // checked.
    bytes.assign(kLargestJournal + 1, '\0');
    std::size_t got = 0;
    while (plain && got < bytes.size()) {
        const ssize_t part = ::read(descriptor, bytes.data() + got, bytes.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) {
            const int error = errno;
            ::close(descriptor);
            errno = error;
            return -1;
        }
        if (part == 0) break;
        got += static_cast<std::size_t>(part);
    }
    bytes.resize(got);
    ::close(descriptor);
    return 0;
}

// The pairs of names up to "end"; a journal without its end (its last line
// may be cut off in the middle) committed nothing.
JournalReading parse(const std::string& text) {
    JournalReading reading;
    std::vector<std::string_view> lines;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        // A piece without its line end is dropped, so even "end" counts only with its newline.
        if (end == std::string_view::npos) break;
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    // Steps by pairs. For ".7.lnk.4711-3.new", "7.lnk", "end", the first round stores one renaming
    // and the second, at index 2, finds the end. "end" is looked for only where a temporary name
    // may stand, so a target may bear that name. Lines after the end are ignored.
    for (std::size_t at = 0; at < lines.size(); at += 2) {
        const int number = static_cast<int>(at) + 1;
        if (lines[at] == kJournalEnd) {
            reading.state = JournalReading::State::Committed;
            return reading;
        }
        if (!isTemporaryName(lines[at]))
            return refused(number, shown(lines[at]) + " is no temporary file of the journal's folder");
        // A temporary name whose target line is missing: the journal was cut between the two.
        if (at + 1 == lines.size()) break;
        const std::string_view target = lines[at + 1];
        // The journal must not be a target itself: the rename would overwrite the record being
        // carried out.
        if (!isPlainName(target) || target == kFileSetJournal)
            return refused(number + 1, shown(target) + " is no file of the journal's folder");
        if (reading.renamings.size() == kMostFilesInASet)
            return refused(number, "it names more than " + std::to_string(kMostFilesInASet) + " files");
        // Copies the names, since the views point into the caller's text.
        reading.renamings.push_back({std::string(lines[at]), std::string(target)});
    }
    reading.state = JournalReading::State::CutShort;
    return reading;
}

// What a committed journal's renames would meet: a temporary file that is
// there must be a plain one, and no folder may stand where a file goes.
JournalReading checkEntries(int folder, JournalReading reading) {
    for (std::size_t at = 0; at < reading.renamings.size(); ++at) {
        const int line = static_cast<int>(2 * at) + 1;
        struct stat info {};
        // A missing temporary file is accepted: its rename may have been done before a stop. Links
        // are not followed, so a link in its place is refused.
        if (::fstatat(folder, reading.renamings[at].temporary.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(info.st_mode))
            return refused(line, shown(reading.renamings[at].temporary) + " is no plain file");
        if (::fstatat(folder, reading.renamings[at].target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode))
            return refused(line + 1, "a folder stands where " + shown(reading.renamings[at].target) + " goes");
    }
    return reading;
}

}  // namespace

// Takes the name apart from its end. ".7.lnk.4711-3.new" loses ".new", the last dot then splits
// off "4711-3", and both sides of the dash must be digits.
bool isTemporaryName(std::string_view name) {
    if (!isPlainName(name) || name.size() < 2 || name.front() != '.' || !name.ends_with(kTemporaryEnd)) return false;
    name.remove_suffix(kTemporaryEnd.size());
    const std::size_t dot = name.rfind('.');
    // The file's own name must stand between the first dot and the last: ".4711-3.new" has none
    // and ".new" has no dot left.
    if (dot == 0 || dot == std::string_view::npos) return false;
    const std::string_view numbers = name.substr(dot + 1);
    const std::size_t dash = numbers.find('-');
    return dash != std::string_view::npos && isDigits(numbers.substr(0, dash)) && isDigits(numbers.substr(dash + 1));
}

JournalReading readFileSetJournal(int folder) {
    int error = 0;
    // Only failed calls use up attempts. A missing journal or one with wrong content is answered
    // at once.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        struct stat info {};
        if (::fstatat(folder, kFileSetJournal, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return {};
            error = errno;
            continue;
        }
        if (!S_ISREG(info.st_mode)) return refused(0, "it is no plain file (a link, a folder or a device)");
        // Tested before reading, so that an oversized file costs no read and the message can give
        // its size.
        if (static_cast<std::size_t>(info.st_size) > kLargestJournal)
            return refused(0, "it holds " + std::to_string(info.st_size) + " bytes, more than the changes of " +
                                  std::to_string(kMostFilesInASet) + " files take");
        std::string bytes;
        bool plain = true;
        if (readBytes(folder, bytes, plain) != 0) {
            // The journal went away between the look and the open, which counts as no journal.
            if (errno == ENOENT) return {};
            error = errno;
            continue;
        }
        if (!plain) return refused(0, "it is no plain file (a link, a folder or a device)");
        if (bytes.size() > kLargestJournal)
            return refused(0, "it holds more than the changes of " + std::to_string(kMostFilesInASet) + " files take");
        JournalReading reading = parse(bytes);
        // Entries matter only for a committed journal, as no other state leads to renames.
        return reading.state == JournalReading::State::Committed ? checkEntries(folder, std::move(reading)) : reading;
    }
    return unreadable(error);
}

JournalReading readFileSetJournal(const std::filesystem::path& root, const std::filesystem::path& folder) {
    const BeneathFolder drive(root);
    const BeneathFolder::Relative relative = drive.relativeOf(folder);
    // A folder outside the drive, or one that cannot be opened, reads as having no journal.
    if (!drive.valid() || !relative.inside) return {};
    const FolderHandle opened = drive.openFolder(relative.path);
    return opened.valid() ? readFileSetJournal(opened.get()) : JournalReading{};
}

std::optional<std::string> pendingContent(const std::filesystem::path& root, const std::filesystem::path& folder,
                                          const JournalReading& reading, const std::string& target) {
    if (reading.state != JournalReading::State::Committed) return std::nullopt;
    const BeneathFolder drive(root);
    const BeneathFolder::Relative relative = drive.relativeOf(folder);
    if (!drive.valid() || !relative.inside) return std::nullopt;
    for (const JournalReading::Renaming& renaming : reading.renamings) {
        // Names are compared byte for byte, case included.
        if (renaming.target != target) continue;
        BeneathFolder::Place place;
        place.folder = drive.openFolder(relative.path);
        place.name = renaming.temporary;
        std::string bytes;
        // Also the way out when the temporary file has already been renamed to its target.
        if (!place.folder.valid() || readPlainFile(place, kLargestPendingFile, bytes) != 0) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

// `why` is set after the word "as", so it must be a clause without a capital or a full stop, such
// as "it is no plain file". CutShort and None add nothing to the path.
std::string describeJournal(const std::filesystem::path& journal, const JournalReading& reading) {
    std::string text = journal.string();
    if (reading.line > 0) text += " line " + std::to_string(reading.line);
    switch (reading.state) {
        case JournalReading::State::Refused:
            return text + ": the link journal is refused, as " + reading.why +
                   "; it is left as it is and the links are shown as they are";
        case JournalReading::State::Unreadable:
            return text + ": the link journal of a change not yet finished is left in place, as " + reading.why +
                   "; the links are shown as they are until it can be read";
        case JournalReading::State::Committed:
            return text + ": the link journal of a change not yet finished waits to be carried out";
        case JournalReading::State::CutShort:
        case JournalReading::State::None:
            break;
    }
    return text;
}

}  // namespace host
