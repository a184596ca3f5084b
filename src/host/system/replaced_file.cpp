/*
 * Writes new content to a temporary beside the target and renames it into place, or writes
 * straight to a device. open and openBeneath settle which folder and name are meant, and openIn
 * creates the temporary there. Content then goes in through write or stream, and commit, seal or
 * discard ends the object's hold on the temporary. Later steps work relative to the folder handle,
 * so they reach the same folder even if its path changes. An empty temporary_ means there is
 * nothing to remove, which lets the destructor run discard after any outcome.
 */
#include "host/system/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "host/system/host_files.h"
#include "host/system/temporary_files.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kNewFilePermissions = 0666;  // less the umask
constexpr mode_t kPermissionBits = 07777;
constexpr int kNameAttempts = 1000;
// Room for the marks around the target's name within a host name of at
// most 255 bytes.
constexpr std::size_t kLongestNamePart = 200;
constexpr std::size_t kCopyChunk = 1 << 16;

// The new content keeps the old file's permissions and owner where the host
// allows it; where it refuses, the file has what any new file gets.
void keepPermissions(int descriptor, const struct stat& old) {
    // The results are gathered and dropped on purpose: a refusal must not stop the replacement.
    // The owner is changed just when it differs from what this process gives a new file.
    int refused = ::fchmod(descriptor, old.st_mode & kPermissionBits);
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        refused |= ::fchown(descriptor, old.st_uid, old.st_gid);
    static_cast<void>(refused);
}

// A device or FIFO opened for writing in place; a FIFO without a reader
// fails at once (ENXIO) instead of waiting for one. Whatever took the name
// meanwhile must still be no file or folder.
int openDevice(int opened) {
    // Takes the result of an open call directly, so a failed open passes through here with its
    // errno untouched.
    if (opened < 0) return -1;
    struct stat info {};
    if (::fstat(opened, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        ::close(opened);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    return opened;
}

constexpr int kDeviceFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// ".NAME.<pid>-<n>.new", a set's own temporary.
std::string setMemberName(const std::string& target) {
    // A target name of 250 bytes gives its first 200, which leaves 55 of the 255 for the dots, the
    // process id, the serial and the suffix.
    std::string name(1, '.');
    name.append(target, 0, kLongestNamePart);
    name.append(".").append(std::to_string(::getpid())).append("-");
    return name.append(std::to_string(nextTemporarySerial())).append(".new");
}

// The system calls take the path as a C string and would stop at the NUL, reaching a different
// file from the one named.
bool holdsNul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

}  // namespace

Result<ReplacedFile> ReplacedFile::open(const fs::path& target, ReplaceOptions options) {
    if (holdsNul(target)) return systemFailure(EINVAL);
    fs::path resolved = target;
    struct stat info {};
    // stat follows links, so ENOENT means either no such name or a link that leads nowhere. Both
    // go on with the target as given.
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return systemFailure(EISDIR);
        if (!S_ISREG(info.st_mode) && options.devicesInPlace) {
            ReplacedFile file;
            file.descriptor_ = openDevice(::open(target.c_str(), kDeviceFlags));
            if (file.descriptor_ < 0) return systemFailure(errno);
            file.inPlace_ = file.existed_ = true;
            return file;
        }
        std::error_code error;
        // With the link resolved, the temporary lies beside the real file and the rename replaces
        // that file, leaving the link in place.
        resolved = fs::canonical(target, error);
        if (error) return systemFailure(error.value());
    } else if (errno != ENOENT) {
        return systemFailure(errno);
    }
    std::error_code error;
    // A bare name such as "notes.txt" has an empty parent path; made absolute, it has a folder
    // that can be opened.
    const fs::path absolute = fs::absolute(resolved, error);
    if (error) return systemFailure(error.value());
    const fs::path folderPath = absolute.parent_path();
    FolderHandle folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return systemFailure(errno);
    return openIn(std::move(folder), folderPath, absolute.filename().string(), options);
}

Result<ReplacedFile> ReplacedFile::openBeneath(const BeneathFolder& root, const fs::path& target,
                                               ReplaceOptions options) {
    const BeneathFolder::Relative relative = root.relativeOf(target);
    BeneathFolder::Place place;
    // Both ways out of the root, by the path itself and by a link found on the way, end in the
    // same EXDEV, so the device exception below covers both.
    place.error = relative.inside ? 0 : EXDEV;
    if (relative.inside) place = root.writePlace(relative.path);
    if (place.error == EXDEV && options.devicesInPlace) {
        // A device is written wherever it is: no file is replaced through it.
        struct stat info {};
        if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            return open(target, options);
    }
    if (place.error != 0) return systemFailure(place.error);
    // The entry is opened through place.folder; the path built here goes to openIn for the
    // register.
    return openIn(std::move(place.folder), (root.realPath() / place.relative.parent_path()).lexically_normal(),
                  place.name, options);
}

Result<ReplacedFile> ReplacedFile::openIn(FolderHandle folder, const fs::path& folderPath, const std::string& name,
                                          ReplaceOptions options) {
    if (!isPlainName(name)) return systemFailure(EISDIR);
    struct stat existing {};
    // Links were resolved before this point, so one met here is not followed. It counts as not
    // existing, and the new file takes no permissions from it.
    const bool found = ::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found && errno != ENOENT) return systemFailure(errno);
    // A link that leads nowhere is replaced itself.
    const bool exists = found && !S_ISLNK(existing.st_mode);
    if (exists && S_ISDIR(existing.st_mode)) return systemFailure(EISDIR);
    ReplacedFile file;
    file.existed_ = exists;
    if (exists && !S_ISREG(existing.st_mode) && options.devicesInPlace) {
        file.descriptor_ = openDevice(::openat(folder.get(), name.c_str(), kDeviceFlags | O_NOFOLLOW));
        if (file.descriptor_ < 0) return systemFailure(errno);
        file.inPlace_ = true;
        return file;
    }
    // Write protection is the target's own.
    if (exists && ::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) return systemFailure(errno);
    // Each round tries a new name, and a name already taken leads to the next one. The failed name
    // is taken out of the register and cleared first, so that an early return leaves nothing for
    // the destructor to unlink.
    for (int attempt = 0; attempt < kNameAttempts && file.descriptor_ < 0; ++attempt) {
        if (options.kind == TemporaryKind::Registered) {
            // Registered before the file is created, so the temporary does not exist on the disk
            // without an entry.
            const TemporaryName temporary = registerTemporary(folderPath, name.substr(0, kLongestNamePart));
            file.temporary_ = temporary.name;
            file.registered_ = temporary.path;
        } else {
            file.temporary_ = setMemberName(name);
        }
        // O_EXCL makes the check and the creation one step: an existing file or link of that name
        // is refused, not opened.
        file.descriptor_ = ::openat(folder.get(), file.temporary_.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFilePermissions);
        if (file.descriptor_ >= 0) break;
        // Kept at once, as the tidying below may change errno.
        const int error = errno;
        if (!file.registered_.empty()) unregisterTemporary(file.registered_);
        file.registered_.clear();
        file.temporary_.clear();
        // A name taken by a run that was killed before its close is skipped.
        if (error != EEXIST) return systemFailure(error);
    }
    if (file.descriptor_ < 0) return systemFailure(EEXIST);
    // Done before the caller can write, so the content of a protected file does not lie under
    // wider permissions where the host allows the change.
    if (exists) keepPermissions(file.descriptor_, existing);
    file.folder_ = std::move(folder);
    file.target_ = name;
    return file;
}

ReplacedFile::~ReplacedFile() { discard(); }

// The members start with their defaults, so the discard within the assignment finds nothing to
// close or remove.
ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept { *this = std::move(other); }

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
    if (this == &other) return *this;
    // Must come before folder_ is overwritten, since the old temporary is unlinked through the old
    // folder.
    discard();
    folder_ = std::move(other.folder_);
    target_ = std::move(other.target_);
    // exchange leaves `other` empty for certain, which a plain string move does not promise.
    // Otherwise its destructor could unlink the temporary now held here.
    temporary_ = std::exchange(other.temporary_, {});
    registered_ = std::exchange(other.registered_, {});
    descriptor_ = std::exchange(other.descriptor_, -1);
    stream_ = std::exchange(other.stream_, nullptr);
    inPlace_ = std::exchange(other.inPlace_, false);
    existed_ = other.existed_;
    written_ = other.written_;
    return *this;
}

Result<void> ReplacedFile::write(std::string_view bytes) {
    if (descriptor_ < 0) return systemFailure(EBADF);
    written_ = true;
    // Once stream() has been called, bytes go through its buffer instead, to keep their order. An
    // error may then show up as late as finishWriting.
    if (!stream_) return writeAll(descriptor_, bytes);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) return systemFailure(errno ? errno : EIO);
    return {};
}

std::FILE* ReplacedFile::stream() {
    // The stream takes over the descriptor: from here on fclose closes both, and a separate close
    // would be a second one.
    if (!stream_ && descriptor_ >= 0) stream_ = ::fdopen(descriptor_, "w");
    // Writes made through the stream are not seen here, so handing it out counts as writing.
    written_ = true;
    return stream_;
}

// On the disk and closed; a device only when written to, as devices and
// pipes that cannot be synchronised answer EINVAL.
Result<void> ReplacedFile::finishWriting() {
    int error = 0;
    // The buffer must reach the kernel before fsync can save it; ferror brings up a failure of an
    // earlier write on the stream.
    if (stream_ && (std::fflush(stream_) != 0 || std::ferror(stream_))) error = errno != 0 ? errno : EIO;
    if (error == 0 && (!inPlace_ || written_) && ::fsync(descriptor_) != 0 && !(inPlace_ && errno == EINVAL))
        error = errno;
    // Closed even after an error, so the descriptor is gone whichever way this ends.
    const int closed = stream_ ? std::fclose(stream_) : ::close(descriptor_);
    // An interrupted close is not repeated: the number may already belong to another file.
    if (closed != 0 && error == 0 && errno != EINTR) error = errno;
    stream_ = nullptr;
    descriptor_ = -1;
    if (error != 0) return systemFailure(error);
    return {};
}

Result<void> ReplacedFile::commit(FolderSync sync) {
    if (descriptor_ < 0) return systemFailure(EBADF);
    Result<void> written = finishWriting();
    // A device has no temporary, so there is nothing to rename or release.
    if (inPlace_) return written;
    int error = written.error();
    // Runs after the content is on the disk. The other order could leave the new name on an
    // incomplete file after a power loss.
    if (error == 0 && ::renameat(folder_.get(), temporary_.c_str(), folder_.get(), target_.c_str()) != 0)
        error = errno;
    if (error != 0) ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    // After the rename or the unlink, so the register keeps the name for as long as the file may
    // exist under it.
    release();
    if (error != 0) return systemFailure(error);
    // A failure here is reported although the target already has its new content.
    return sync == FolderSync::Now ? syncFolder(folder_.get()) : Result<void>();
}

Result<std::string> ReplacedFile::seal() {
    // In place there is no temporary whose name could be handed on.
    if (descriptor_ < 0 || inPlace_) return systemFailure(EBADF);
    const Result<void> written = finishWriting();
    if (!written) ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    // Copied first, because release clears temporary_.
    std::string name = temporary_;
    release();
    if (!written) return written.failure();
    return name;
}

// May be called repeatedly: after the first time, or after commit or seal, the descriptor is -1
// and the names are empty.
void ReplacedFile::discard() {
    if (stream_) std::fclose(stream_);
    else if (descriptor_ >= 0) ::close(descriptor_);
    stream_ = nullptr;
    descriptor_ = -1;
    if (!temporary_.empty()) ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    release();
}

// The temporary is no longer this object's: renamed, removed or handed on.
void ReplacedFile::release() {
    if (!registered_.empty()) unregisterTemporary(registered_);
    registered_.clear();
    temporary_.clear();
}

Result<void> replaceFile(const fs::path& target, std::string_view bytes, ReplaceOptions options) {
    Result<ReplacedFile> file = ReplacedFile::open(target, options);
    if (!file) return file.failure();
    // On this return the destructor of `file` discards the temporary, so the target keeps its
    // content.
    if (Result<void> written = file->write(bytes); !written) return written;
    return file->commit();
}

namespace {

Result<void> copyBytes(int from, ReplacedFile& into) {
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return systemFailure(errno);
        if (got == 0) return {};
        // got may be less than the buffer holds, so just that many bytes are passed on. An empty
        // source writes nothing, and the commit then makes the target empty.
        if (Result<void> written = into.write({buffer.data(), static_cast<std::size_t>(got)}); !written)
            return written;
    }
}

}  // namespace

// Ends the replacement in each case: `into` is committed, or discarded after a failed open or
// copy, and takes no more writes.
Result<void> replaceWithCopy(const fs::path& source, ReplacedFile& into, NewFilePermissions permissions) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        // Saved before discard, whose own calls may change errno.
        const int error = errno;
        into.discard();
        return systemFailure(error);
    }
    struct stat info {};
    if (permissions == NewFilePermissions::LikeSource && !into.replacesExisting() && !into.inPlace() &&
        ::fstat(from, &info) == 0) {
        // The umask can be read just by setting it, hence the second call to put it back. A source
        // of 0775 under a umask of 022 gives 0755; the mask 0777 leaves out the set-id and sticky
        // bits.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(into.descriptor(), info.st_mode & 0777 & ~mask);
    }
    Result<void> copied = copyBytes(from, into);
    ::close(from);
    if (!copied) {
        into.discard();
        return copied;
    }
    return into.commit();
}

Result<void> syncFolder(int folder) {
    // Opened anew because fsync refuses an O_PATH descriptor, the kind ReplacedFile::open holds
    // for its folder.
    const int opened = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened for this is left to the host.
    if (opened < 0) return {};
    const int error = ::fsync(opened) == 0 || errno == EINVAL ? 0 : errno;
    ::close(opened);
    if (error != 0) return systemFailure(error);
    return {};
}

}  // namespace host
