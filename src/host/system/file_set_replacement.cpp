#include "host/system/file_set_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/system/beneath_folder.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJournalEnd = "end";
constexpr mode_t kNewFilePermissions = 0666;  // less the umask
constexpr mode_t kPermissionBits = 07777;
constexpr int kNameAttempts = 1000;
// A failed carrying out of a journal is tried once more: a passing refusal
// of the host may be over.
constexpr int kCarryOutAttempts = 2;

// A file of the change: where its content goes in the folder, and the
// temporary file that holds it until the rename.
struct Planned {
    const NewFileContent* file = nullptr;
    std::string target;  // the name in the folder the rename goes to
    bool exists = false;
    struct stat existing {};
    std::string temporary;  // empty until it is made
};

int writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

int syncFolder(int folder) { return ::fsync(folder) == 0 || errno == EINVAL ? 0 : errno; }

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// ".7.lnk.4711-3.new" beside "7.lnk": hidden on the host, and no lookup of
// a file name the shell uses can land on it, even ignoring case. These are
// the set's own: no other replacement removes them behind the journal's back.
std::string temporaryName(const std::string& target, unsigned serial) {
    return "." + target + "." + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".new";
}

// The journal's own temporary file, which a stop before its rename leaves.
bool isJournalTemporaryName(std::string_view name) {
    return name.starts_with(std::string(".") + kFileSetJournal + ".") && name.ends_with(".tmp");
}

// Where the file's content goes; a target that leads (through a link) out
// of the folder, or out of the drive, is EXDEV. An existing target must be
// writable: the folder being writable does not make a protected file
// replaceable.
int plan(const BeneathFolder& root, const struct stat& folderInfo, const NewFileContent& file, Planned& planned) {
    const BeneathFolder::Relative relative = root.relativeOf(file.target);
    if (!relative.inside) return EXDEV;
    const BeneathFolder::Place place = root.writePlace(relative.path);
    if (place.error != 0) return place.error;
    struct stat placeFolder {};
    if (::fstat(place.folder.get(), &placeFolder) != 0) return errno;
    if (!sameFile(placeFolder, folderInfo)) return EXDEV;
    planned.file = &file;
    planned.target = place.name;
    planned.exists = ::fstatat(place.folder.get(), place.name.c_str(), &planned.existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!planned.exists) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(planned.existing.st_mode)) return EISDIR;
    return ::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// A new file in the folder with the target's permissions and owner where
// the host allows it. Returns the descriptor, or -1 with errno set.
int createTemporary(int folder, Planned& planned) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        planned.temporary = temporaryName(planned.target, ++serial);
        const int descriptor = ::openat(folder, planned.temporary.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFilePermissions);
        // A name taken by a run that was stopped is skipped.
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) planned.temporary.clear();
        if (descriptor >= 0 && planned.exists) {
            int refused = ::fchmod(descriptor, planned.existing.st_mode & kPermissionBits);
            if (planned.existing.st_uid != ::geteuid() || planned.existing.st_gid != ::getegid())
                refused |= ::fchown(descriptor, planned.existing.st_uid, planned.existing.st_gid);
            static_cast<void>(refused);
        }
        return descriptor;
    }
    planned.temporary.clear();
    errno = EEXIST;
    return -1;
}

// Writes the content to a new temporary file and saves it to the disk; 0 or
// the host's error number, and no file left after a failure.
int writeTemporary(int folder, Planned& planned) {
    const int descriptor = createTemporary(folder, planned);
    if (descriptor < 0) return errno;
    int error = writeAll(descriptor, planned.file->bytes);
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
        ::unlinkat(folder, planned.temporary.c_str(), 0);
        planned.temporary.clear();
    }
    return error;
}

void removeTemporaries(int folder, const std::vector<Planned>& planned) {
    for (const Planned& each : planned)
        if (!each.temporary.empty()) ::unlinkat(folder, each.temporary.c_str(), 0);
}

std::string journalText(const std::vector<Planned>& planned) {
    std::string text;
    for (const Planned& each : planned) text += each.temporary + "\n" + each.target + "\n";
    return text + std::string(kJournalEnd) + "\n";
}

// The commit: the journal takes its place in one rename, and the folder is
// saved. After a failure no journal is left.
int writeJournal(int folder, const std::string& text) {
    const std::string temporary =
        std::string(".") + kFileSetJournal + "." + std::to_string(::getpid()) + ".tmp";
    const int descriptor =
        ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kNewFilePermissions);
    if (descriptor < 0) return errno;
    int error = writeAll(descriptor, text);
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, kFileSetJournal) != 0) error = errno;
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return error;
    }
    if (const int unsaved = syncFolder(folder)) {
        // The journal may be in place with its folder unsaved: without the
        // temporary files it names, it finishes as no change at all.
        ::unlinkat(folder, kFileSetJournal, 0);
        return unsaved;
    }
    return 0;
}

// Renames what is still to be renamed (a temporary file that is gone was
// renamed before the stop), saves the folder and removes the journal.
int carryOut(int folder, const std::vector<JournalReading::Renaming>& renamings) {
    for (const JournalReading::Renaming& renaming : renamings)
        if (::renameat(folder, renaming.temporary.c_str(), folder, renaming.target.c_str()) != 0 && errno != ENOENT)
            return errno;
    if (const int error = syncFolder(folder)) return error;
    if (::unlinkat(folder, kFileSetJournal, 0) != 0 && errno != ENOENT) return errno;
    return syncFolder(folder);
}

// Temporary files of changes that never reached their journal.
void removeLeftovers(int folder) {
    const int listed = ::dup(folder);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (isTemporaryName(name) || isJournalTemporaryName(name)) leftovers.emplace_back(name);
    }
    ::closedir(entries);
    for (const std::string& name : leftovers) ::unlinkat(folder, name.c_str(), 0);
}

FileSetFinish journalLeft(const fs::path& journal, const JournalReading& reading, int error = 0) {
    return {error, true, describeJournal(journal, reading)};
}

// A committed journal carried out; one that cannot be is left in place.
FileSetFinish finishCommitted(int folder, const fs::path& journal, const JournalReading& reading) {
    int error = 0;
    for (int attempt = 0; attempt < kCarryOutAttempts; ++attempt)
        if ((error = carryOut(folder, reading.renamings)) == 0) return {};
    JournalReading failed = reading;
    failed.state = JournalReading::State::Unreadable;
    failed.why = std::string("its change cannot be carried out (") + std::strerror(error) + ")";
    return journalLeft(journal, failed, error);
}

}  // namespace

FileSetResult replaceFileSet(const fs::path& root, const std::vector<NewFileContent>& files) {
    if (files.empty()) return {};
    const BeneathFolder drive(root);
    if (!drive.valid()) return {drive.error(), false};
    const BeneathFolder::Relative folderPath = drive.relativeOf(files.front().target.parent_path());
    if (!folderPath.inside) return {EXDEV, false};
    const FolderHandle folder = drive.openFolder(folderPath.path);
    struct stat folderInfo {};
    if (!folder.valid() || ::fstat(folder.get(), &folderInfo) != 0) return {errno, false};
    // Every file's place is known before anything is created.
    std::vector<Planned> planned(files.size());
    for (std::size_t at = 0; at < files.size(); ++at)
        if (const int error = plan(drive, folderInfo, files[at], planned[at])) return {error, false};
    for (Planned& each : planned) {
        if (const int error = writeTemporary(folder.get(), each)) {
            removeTemporaries(folder.get(), planned);
            return {error, false};
        }
    }
    if (const int error = writeJournal(folder.get(), journalText(planned))) {
        removeTemporaries(folder.get(), planned);
        return {error, false};
    }
    std::vector<JournalReading::Renaming> renamings;
    for (const Planned& each : planned) renamings.push_back({each.temporary, each.target});
    return {carryOut(folder.get(), renamings), true};
}

FileSetFinish finishFileSet(const fs::path& root, const fs::path& folder) {
    const BeneathFolder drive(root);
    if (!drive.valid()) return {};
    const BeneathFolder::Relative folderPath = drive.relativeOf(folder);
    const FolderHandle opened = folderPath.inside ? drive.openFolder(folderPath.path) : FolderHandle();
    if (!opened.valid()) {
        const int error = folderPath.inside ? errno : EXDEV;
        if (error == ENOENT || error == ENOTDIR) return {};
        return {error, true,
                folder.string() + ": the folder leads off the drive (" + std::strerror(error) +
                    "): no change in it is finished and nothing in it is removed"};
    }
    const fs::path journal = folder / kFileSetJournal;
    const JournalReading reading = readFileSetJournal(opened.get());
    switch (reading.state) {
        case JournalReading::State::Committed: {
            FileSetFinish finished = finishCommitted(opened.get(), journal, reading);
            if (!finished.journalLeft) removeLeftovers(opened.get());
            return finished;
        }
        case JournalReading::State::CutShort:
            if (::unlinkat(opened.get(), kFileSetJournal, 0) != 0 && errno != ENOENT) {
                const int error = errno;
                JournalReading failed = reading;
                failed.state = JournalReading::State::Unreadable;
                failed.why = std::string("it cannot be removed (") + std::strerror(error) + ")";
                return journalLeft(journal, failed, error);
            }
            removeLeftovers(opened.get());
            return {};
        case JournalReading::State::None: removeLeftovers(opened.get()); return {};
        case JournalReading::State::Refused:
        case JournalReading::State::Unreadable: return journalLeft(journal, reading);
    }
    return {};
}

}  // namespace host
