#include "host/system/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kNewFilePermissions = 0666;  // less the umask
constexpr mode_t kPermissionBits = 07777;
// Room for the marks around the target's name within a host name of at
// most 255 bytes.
constexpr std::size_t kLongestNamePart = 200;
constexpr int kNameAttempts = 1000;

// ".tsx.ini.4711-3.tmp" beside "tsx.ini": hidden on the host, and no
// lookup of a file name the shell uses can land on it, even ignoring case.
fs::path temporaryName(const fs::path& target, unsigned serial) {
    const std::string name = target.filename().string().substr(0, kLongestNamePart);
    return target.parent_path() /
           ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".tmp");
}

// The folder's entries reach the disk, the rename among them. A folder that
// cannot be opened for this is left to the host.
int syncFolder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return 0;
    const int error = ::fsync(descriptor) == 0 || errno == EINVAL ? 0 : errno;
    ::close(descriptor);
    return error;
}

// The new content keeps the old file's permissions and owner where the host
// allows it; where it refuses, the file has what any new file gets.
void keepPermissions(int descriptor, const struct stat& old) {
    int refused = ::fchmod(descriptor, old.st_mode & kPermissionBits);
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        refused |= ::fchown(descriptor, old.st_uid, old.st_gid);
    static_cast<void>(refused);
}

bool writeAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies every byte; 0 or the host's error number.
int copyBytes(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (!writeAll(to, buffer.data(), static_cast<std::size_t>(got))) return errno;
    }
}

}  // namespace

int createReplacement(const fs::path& path, FileReplacement& replacement) {
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return -1;
    replacement.target = path;
    if (exists) {
        // Write protection is the target's own: the folder being writable
        // does not make a protected file replaceable.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return -1;
        std::error_code error;
        replacement.target = fs::canonical(path, error);
        if (error) {
            errno = error.value();
            return -1;
        }
    }
    static unsigned serial = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        replacement.temporary = temporaryName(replacement.target, ++serial);
        const int descriptor =
            ::open(replacement.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFilePermissions);
        // A name taken by a run that was killed before its close is skipped.
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor >= 0 && exists) keepPermissions(descriptor, existing);
        return descriptor;
    }
    errno = EEXIST;
    return -1;
}

int commitReplacement(int descriptor, const FileReplacement& replacement) {
    int error = ::fsync(descriptor) == 0 ? 0 : errno;
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && ::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(replacement.temporary.c_str());
        return error;
    }
    return syncFolder(replacement.target.parent_path());
}

void discardReplacement(int descriptor, const FileReplacement& replacement) {
    ::close(descriptor);
    ::unlink(replacement.temporary.c_str());
}

int replaceWithCopy(const fs::path& source, const fs::path& target, NewFilePermissions permissions) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    const bool targetExists = ::access(target.c_str(), F_OK) == 0;
    FileReplacement replacement;
    const int to = createReplacement(target, replacement);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        return error;
    }
    struct stat sourceInfo {};
    if (!targetExists && permissions == NewFilePermissions::LikeSource && ::fstat(from, &sourceInfo) == 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(to, sourceInfo.st_mode & 0777 & ~mask);
    }
    const int error = copyBytes(from, to);
    ::close(from);
    if (error != 0) {
        discardReplacement(to, replacement);
        return error;
    }
    return commitReplacement(to, replacement);
}

}  // namespace host
