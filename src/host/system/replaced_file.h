#pragma once
// The one way the program writes a file: a file that gets its new content
// as a whole. The content goes to a new temporary file beside the target,
// made with the target's permissions and owner; the commit puts it on the
// disk, renames it over the target and saves the folder. Wherever the
// program or the machine stops, the target holds either its old content or
// all of the new one, never a file emptied or cut short.
//
// Every write goes through here: the shell's numbered files, ReplaceFile
// and the interpreter's copy (beneath the drive's folder), the link
// editor's set of files and its journal (file_set_replacement.h), the
// drive check's --fix, the window's state, screenshots, captures, logs and
// recordings, and the page's drive.
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/common/result.h"
#include "host/system/beneath_folder.h"

namespace host {

// How a temporary is named and tidied up.
enum class TemporaryKind {
    // ".NAME.<pid>-<n>.tmp", in the register (temporary_files.h): removed
    // by a second end signal, and after a kill by the next start.
    Registered,
    // ".NAME.<pid>-<n>.new", a member of a set (file_set_replacement.h):
    // never in the register, which must not remove what a committed journal
    // still names; the journal's folder is tidied by the set's recovery.
    SetMember,
};

struct ReplaceOptions {
    TemporaryKind kind = TemporaryKind::Registered;
    // An existing device or FIFO (/dev/stdout, a pipe, a printer) is written
    // in place instead of being replaced by a file.
    bool devicesInPlace = false;
};

// The outputs the user names (a screenshot, a capture, a log) and the
// shell's numbered files: /dev/stdout or a pipe is written as it is.
inline constexpr ReplaceOptions kDevicesInPlace{TemporaryKind::Registered, true};

// When the folder is saved after the rename.
enum class FolderSync { Now, ByCaller };

class ReplacedFile {
public:
    // A replacement of the file `target` names (which need not exist; a
    // link is followed to the file it leads to, one that leads nowhere is
    // replaced itself). An existing target must be writable: the folder
    // being writable does not make a protected file replaceable. A folder
    // of that name is EISDIR.
    static Result<ReplacedFile> open(const std::filesystem::path& target, ReplaceOptions options = {});
    // The same for a file below `root` (`target` absolute or relative to the
    // working folder), resolved beneath it where it is opened: a target
    // outside the root, or one that a link leads out of it, is EXDEV and
    // nothing is created. With devicesInPlace a link to a device or a FIFO
    // is written wherever it leads: no file is replaced through it.
    static Result<ReplacedFile> openBeneath(const BeneathFolder& root, const std::filesystem::path& target,
                                            ReplaceOptions options = {});
    // The same for the entry `name` of the open `folder`, whose host path
    // is `folderPath` (for the register).
    static Result<ReplacedFile> openIn(FolderHandle folder, const std::filesystem::path& folderPath,
                                       const std::string& name, ReplaceOptions options = {});

    ReplacedFile() = default;
    // What was not committed is discarded.
    ~ReplacedFile();
    ReplacedFile(ReplacedFile&& other) noexcept;
    ReplacedFile& operator=(ReplacedFile&& other) noexcept;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // The file being written: the temporary, or the device itself. -1 once
    // committed or discarded.
    int descriptor() const { return descriptor_; }
    bool inPlace() const { return inPlace_; }
    // Whether the target existed (and the new file took its permissions).
    bool replacesExisting() const { return existed_; }
    // The temporary's name in the target's folder; empty in place.
    const std::string& temporaryName() const { return temporary_; }

    // Writes all of `bytes` at the end of what was written.
    Result<void> write(std::string_view bytes);
    // A stdio stream on the file for writers that need one (a seek, many
    // small writes); the commit flushes and closes it.
    std::FILE* stream();
    // Puts the content on the disk and renames it over the target, then
    // saves the folder (unless the caller does that itself). After a
    // failure before the rename the target is as it was and the temporary
    // gone. A device written in place is synced and closed.
    Result<void> commit(FolderSync sync = FolderSync::Now);
    // Puts the content on the disk and closes it, leaving the temporary
    // under its name for the caller, which renames it (a set's journal).
    Result<std::string> seal();
    // The temporary goes; the target is as it was.
    void discard();

private:
    Result<void> finishWriting();
    void release();

    FolderHandle folder_;
    std::string target_;     // the name in the folder
    std::string temporary_;  // the temporary's name in the folder
    std::filesystem::path registered_;  // the temporary's path in the register; empty for a set member
    int descriptor_ = -1;
    std::FILE* stream_ = nullptr;
    bool inPlace_ = false;
    bool existed_ = false;
    bool written_ = false;
};

// Writes `bytes` as the whole new content of `target` (ReplacedFile::open).
Result<void> replaceFile(const std::filesystem::path& target, std::string_view bytes, ReplaceOptions options = {});

enum class NewFilePermissions {
    Default,     // what any new file gets
    LikeSource,  // the source's, less the umask
};

// Copies every byte of the file `source` into `into` and commits it; a
// target that exists keeps its permissions. ENOENT when the source cannot
// be found; after a failure the target is as it was.
Result<void> replaceWithCopy(const std::filesystem::path& source, ReplacedFile& into,
                             NewFilePermissions permissions = NewFilePermissions::Default);

// Saves a folder's entries, the renames among them, to the disk (folders
// that cannot be saved answer EINVAL, which is no failure).
Result<void> syncFolder(int folder);

}  // namespace host
