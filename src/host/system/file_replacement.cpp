/*
 * Gives a file new content by writing it elsewhere first. createReplacement settles which file is
 * meant and opens a temporary file for it; the caller writes to that descriptor and then ends with
 * either commitReplacement or discardReplacement, which both close it. The FileReplacement filled
 * in at the start carries the two paths to that end. replaceWithCopy runs the whole sequence
 * itself, taking createReplacement's error from errno and those of the later steps from their
 * return values.
 */
#include "host/system/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "host/common/temporary_files.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kNewFilePermissions = 0666;  // less the umask
constexpr mode_t kPermissionBits = 07777;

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
        // A write may take less than asked: of 65536 bytes with 4096 taken, the next round offers
        // the remaining 61440.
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
    // Only a missing file counts as new; after another failure, such as a folder that may not be
    // searched, nothing is created.
    if (!exists && errno != ENOENT) return -1;
    replacement.target = path;
    if (exists) {
        // Write protection is the target's own: the folder being writable
        // does not make a protected file replaceable.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return -1;
        std::error_code error;
        // A rename over a symbolic link would replace the link itself, so the path is resolved
        // first and the link stays.
        replacement.target = fs::canonical(path, error);
        if (error) {
            errno = error.value();
            return -1;
        }
    }
    const int descriptor = host::createTemporaryBeside(replacement.target, replacement.temporary, kNewFilePermissions);
    if (descriptor >= 0 && exists) keepPermissions(descriptor, existing);
    return descriptor;
}

int commitReplacement(int descriptor, const FileReplacement& replacement) {
    return host::commitTemporary(descriptor, replacement.temporary, replacement.target);
}

void discardReplacement(int descriptor, const FileReplacement& replacement) {
    host::discardTemporary(descriptor, replacement.temporary);
}

int replaceWithCopy(const fs::path& source, const fs::path& target, NewFilePermissions permissions) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    const bool targetExists = ::access(target.c_str(), F_OK) == 0;
    FileReplacement replacement;
    const int to = createReplacement(target, replacement);
    if (to < 0) {
        // Kept before close, which may change errno.
        const int error = errno;
        ::close(from);
        return error;
    }
    struct stat sourceInfo {};
    if (!targetExists && permissions == NewFilePermissions::LikeSource && ::fstat(from, &sourceInfo) == 0) {
        // The umask can only be read by setting it, so it is put back at once. fchmod does not
        // apply it, hence the mask taken off by hand: a source of 0775 under umask 022 gives 0755.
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
