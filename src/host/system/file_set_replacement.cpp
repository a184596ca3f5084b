#include "host/system/file_set_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "host/common/file_bytes.h"
#include "host/common/temporary_files.h"
#include "host/system/file_replacement.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The journal's last line: a journal without it was not written to its end.
constexpr const char* kJournalEnd = "end";

struct Renaming {
    fs::path temporary;
    fs::path target;
};

int writeAll(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

constexpr mode_t kNewFilePermissions = 0666;  // less the umask
constexpr mode_t kPermissionBits = 07777;
constexpr int kNameAttempts = 1000;
constexpr std::string_view kTemporaryEnd = ".new";

// ".7.lnk.4711-3.new" beside "7.lnk": hidden on the host, and no lookup of
// a file name the shell uses can land on it, even ignoring case. These are
// the set's own: no other replacement removes them behind the journal's back.
fs::path temporaryName(const fs::path& target, unsigned serial) {
    return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                   std::to_string(serial) + std::string(kTemporaryEnd));
}

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// What temporaryName makes.
bool isTemporaryName(std::string_view name) {
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTemporaryEnd)) return false;
    name.remove_suffix(kTemporaryEnd.size());
    const std::size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos) return false;
    const std::string_view numbers = name.substr(dot + 1);
    const std::size_t dash = numbers.find('-');
    return dash != std::string_view::npos && isDigits(numbers.substr(0, dash)) && isDigits(numbers.substr(dash + 1));
}

// The temporary file of the journal's own replacement, which a stop before
// its rename leaves behind.
bool isJournalTemporaryName(std::string_view name) {
    return name.starts_with(std::string(".") + kFileSetJournal + ".") && name.ends_with(".tmp");
}

// A new file beside the target (for a symbolic link, the file it leads to)
// with the target's permissions and owner where the host allows it. An
// existing target must be writable: the folder being writable does not
// make a protected file replaceable. Returns the descriptor, or -1 with
// errno set.
int createTemporary(const fs::path& path, Renaming& renaming) {
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return -1;
    renaming.target = path;
    if (exists) {
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return -1;
        std::error_code error;
        renaming.target = fs::canonical(path, error);
        if (error) {
            errno = error.value();
            return -1;
        }
    }
    static unsigned serial = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        renaming.temporary = temporaryName(renaming.target, ++serial);
        const int descriptor =
            ::open(renaming.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFilePermissions);
        // A name taken by a run that was stopped is skipped.
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor >= 0 && exists) {
            int refused = ::fchmod(descriptor, existing.st_mode & kPermissionBits);
            if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
                refused |= ::fchown(descriptor, existing.st_uid, existing.st_gid);
            static_cast<void>(refused);
        }
        return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// Writes the bytes to a new temporary file beside the target and saves it
// to the disk; 0 or the host's error number, and no file left after a
// failure.
int writeTemporary(const NewFileContent& file, Renaming& renaming) {
    const int descriptor = createTemporary(file.target, renaming);
    if (descriptor < 0) return errno;
    int error = writeAll(descriptor, file.bytes);
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) ::unlink(renaming.temporary.c_str());
    return error;
}

void removeTemporaries(const std::vector<Renaming>& renamings) {
    for (const Renaming& renaming : renamings) ::unlink(renaming.temporary.c_str());
}

// The journal holds names, not paths: every file lies in its folder, so a
// drive folder moved between the stop and the next start is still
// finished, and a journal on a drive from elsewhere can rename nothing
// outside it.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string journalText(const std::vector<Renaming>& renamings) {
    std::string text;
    for (const Renaming& renaming : renamings)
        text += renaming.temporary.filename().string() + "\n" + renaming.target.filename().string() + "\n";
    return text + kJournalEnd + "\n";
}

// The renamings a journal names; nullopt for one that was not written to
// its end (which cannot be in place, but is then no commitment either) or
// that names anything but a temporary file and a file beside it.
std::optional<std::vector<Renaming>> readJournal(const fs::path& folder, const fs::path& journal) {
    const int descriptor = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    const std::vector<std::string> lines = textLines(text);
    std::vector<Renaming> renamings;
    for (std::size_t at = 0; at < lines.size(); at += 2) {
        const std::string& temporary = lines[at];
        if (temporary == kJournalEnd) return renamings;
        if (at + 1 == lines.size()) break;
        const std::string& target = lines[at + 1];
        if (!isTemporaryName(temporary) || !isPlainName(target)) break;
        renamings.push_back({folder / temporary, folder / target});
    }
    return std::nullopt;
}

// Renames what is still to be renamed (a temporary file that is gone was
// renamed before the stop), saves the folders and removes the journal.
int carryOut(const fs::path& folder, const std::vector<Renaming>& renamings) {
    std::set<fs::path> folders = {folder};
    for (const Renaming& renaming : renamings) {
        folders.insert(renaming.target.parent_path());
        if (::rename(renaming.temporary.c_str(), renaming.target.c_str()) != 0 && errno != ENOENT) return errno;
    }
    for (const fs::path& each : folders)
        if (const int error = syncFolder(each)) return error;
    if (::unlink((folder / kFileSetJournal).c_str()) != 0 && errno != ENOENT) return errno;
    return syncFolder(folder);
}

// Temporary files of changes that never reached their journal.
void removeLeftovers(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (isTemporaryName(name) || isJournalTemporaryName(name)) ::unlink(entry->path().c_str());
    }
}

}  // namespace

FileSetResult replaceFileSet(const std::vector<NewFileContent>& files) {
    FileSetResult result;
    if (files.empty()) return result;
    std::error_code canonicalError;
    const fs::path folder = fs::weakly_canonical(files.front().target.parent_path(), canonicalError);
    if (canonicalError) return {canonicalError.value(), false};

    std::vector<Renaming> renamings;
    for (const NewFileContent& file : files) {
        Renaming renaming;
        if (const int error = writeTemporary(file, renaming)) {
            removeTemporaries(renamings);
            return {error, false};
        }
        renamings.push_back(renaming);
        // A target that is a symbolic link to another folder would take its
        // temporary file there, out of the journal's reach.
        std::error_code error;
        if (fs::weakly_canonical(renaming.temporary.parent_path(), error) != folder || error) {
            removeTemporaries(renamings);
            return {EXDEV, false};
        }
    }

    // The commit: the journal takes its place in one rename.
    FileReplacement journal;
    const int descriptor = createReplacement(folder / kFileSetJournal, journal);
    if (descriptor < 0) {
        const int error = errno;
        removeTemporaries(renamings);
        return {error, false};
    }
    if (const int error = writeAll(descriptor, journalText(renamings))) {
        discardReplacement(descriptor, journal);
        removeTemporaries(renamings);
        return {error, false};
    }
    if (const int error = commitReplacement(descriptor, journal)) {
        // The journal may be in place with its folder unsaved: without the
        // temporary files it names, it finishes as no change at all.
        removeTemporaries(renamings);
        ::unlink((folder / kFileSetJournal).c_str());
        return {error, false};
    }
    result.committed = true;
    result.error = carryOut(folder, renamings);
    return result;
}

int finishFileSet(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return 0;
    const fs::path journal = folder / kFileSetJournal;
    if (fs::exists(journal, error)) {
        const fs::path canonicalFolder = fs::weakly_canonical(folder, error);
        if (error) return error.value();
        if (std::optional<std::vector<Renaming>> renamings = readJournal(canonicalFolder, journal)) {
            if (const int failed = carryOut(canonicalFolder, *renamings)) return failed;
        } else if (::unlink(journal.c_str()) != 0 && errno != ENOENT) {
            return errno;
        }
    }
    removeLeftovers(folder);
    return 0;
}

}  // namespace host
