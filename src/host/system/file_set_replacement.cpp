#include "host/system/file_set_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/system/beneath_folder.h"
#include "host/system/replaced_file.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJournalEnd = "end";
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

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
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

// Writes the content to a new temporary file of the set (".7.lnk.4711-3.new"
// beside "7.lnk": hidden on the host, and no lookup of a file name the shell
// uses can land on it, even ignoring case) and saves it to the disk; 0 or
// the host's error number, and no file left after a failure.
int writeTemporary(int folder, const fs::path& folderPath, Planned& planned) {
    Result<ReplacedFile> file = ReplacedFile::openIn(FolderHandle(::dup(folder)), folderPath, planned.target,
                                                     {TemporaryKind::SetMember});
    if (!file) return file.error();
    if (const Result<void> written = file->write(planned.file->bytes); !written) return written.error();
    Result<std::string> sealed = file->seal();
    if (!sealed) return sealed.error();
    planned.temporary = std::move(sealed).value();
    return 0;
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
int writeJournal(int folder, const fs::path& folderPath, const std::string& text) {
    Result<ReplacedFile> journal = ReplacedFile::openIn(FolderHandle(::dup(folder)), folderPath, kFileSetJournal);
    if (!journal) return journal.error();
    if (const Result<void> written = journal->write(text); !written) return written.error();
    if (const Result<void> committed = journal->commit(FolderSync::ByCaller); !committed) return committed.error();
    if (const Result<void> saved = syncFolder(folder); !saved) {
        // The journal may be in place with its folder unsaved: without the
        // temporary files it names, it finishes as no change at all.
        ::unlinkat(folder, kFileSetJournal, 0);
        return saved.error();
    }
    return 0;
}

// Renames what is still to be renamed (a temporary file that is gone was
// renamed before the stop), saves the folder and removes the journal.
int carryOut(int folder, const std::vector<JournalReading::Renaming>& renamings) {
    for (const JournalReading::Renaming& renaming : renamings)
        if (::renameat(folder, renaming.temporary.c_str(), folder, renaming.target.c_str()) != 0 && errno != ENOENT)
            return errno;
    if (const int error = syncFolder(folder).error()) return error;
    if (::unlinkat(folder, kFileSetJournal, 0) != 0 && errno != ENOENT) return errno;
    return syncFolder(folder).error();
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

Result<CommittedFileSet> replaceFileSet(const fs::path& root, const std::vector<NewFileContent>& files) {
    if (files.empty()) return CommittedFileSet{};
    const BeneathFolder drive(root);
    if (!drive.valid()) return systemFailure(drive.error());
    const BeneathFolder::Relative folderPath = drive.relativeOf(files.front().target.parent_path());
    if (!folderPath.inside) return systemFailure(EXDEV);
    const FolderHandle folder = drive.openFolder(folderPath.path);
    struct stat folderInfo {};
    if (!folder.valid() || ::fstat(folder.get(), &folderInfo) != 0) return systemFailure(errno);
    const fs::path hostFolder = (drive.realPath() / folderPath.path).lexically_normal();
    // Every file's place is known before anything is created.
    std::vector<Planned> planned(files.size());
    for (std::size_t at = 0; at < files.size(); ++at)
        if (const int error = plan(drive, folderInfo, files[at], planned[at])) return systemFailure(error);
    for (Planned& each : planned) {
        if (const int error = writeTemporary(folder.get(), hostFolder, each)) {
            removeTemporaries(folder.get(), planned);
            return systemFailure(error);
        }
    }
    if (const int error = writeJournal(folder.get(), hostFolder, journalText(planned))) {
        removeTemporaries(folder.get(), planned);
        return systemFailure(error);
    }
    std::vector<JournalReading::Renaming> renamings;
    for (const Planned& each : planned) renamings.push_back({each.temporary, each.target});
    CommittedFileSet committed;
    if (const int error = carryOut(folder.get(), renamings)) committed.unfinished = systemFailure(error);
    return committed;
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
