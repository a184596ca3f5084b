// Operations on whole files by name: whether one exists, and replacing one
// by a copy of another.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos_paths.h"
#include "platform/file_replacement.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

namespace {

using platform::DosDrives;

bool WriteAll(int descriptor, const char* data, std::size_t size) {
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
int CopyBytes(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return errno;
    }
    return 0;
}

// The copy replaces the target as a file written by the shell does: through
// a temporary file beside it, renamed over it once on the disk. 0 or the
// host's error number; on a failure the target is untouched.
int ReplaceAtomically(const std::filesystem::path& source, const std::filesystem::path& target) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    platform::FileReplacement replacement;
    const int to = platform::createReplacement(target, replacement);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        return error;
    }
    const int error = CopyBytes(from, to);
    ::close(from);
    if (error != 0) {
        platform::discardReplacement(to, replacement);
        return error;
    }
    return platform::commitReplacement(to, replacement);
}

Failure FailureOfPathError(platform::PathError error) {
    return error == platform::PathError::BadFileName ? Failure::BadFileName : Failure::PathNotFound;
}

}  // namespace

bool FileExists(const std::string& name, Where where) {
    platform::enterOperation(where);
    if (name.empty()) return false;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(name);
    return found.error == platform::PathError::None && found.exists && !found.isDirectory;
}

void ReplaceFile(const std::string& source, const std::string& target, Where where) {
    platform::enterOperation(where);
    if (source.empty() || target.empty()) RaiseFailure(Failure::BadFileName, where);
    const DosDrives& drives = *platform::runtime().drives;
    const DosDrives::Resolved from = drives.resolve(source);
    if (from.error != platform::PathError::None) RaiseFailure(FailureOfPathError(from.error), where);
    if (!from.exists) RaiseFailure(Failure::FileNotFound, where);
    if (from.isDirectory) RaiseFailure(Failure::PathFileAccessError, where);
    const DosDrives::Resolved to = drives.resolve(target);
    if (to.error != platform::PathError::None) RaiseFailure(FailureOfPathError(to.error), where);
    if (to.isDirectory) RaiseFailure(Failure::PathFileAccessError, where);

    platform::noteActivity();
    if (const int error = ReplaceAtomically(from.hostPath, to.hostPath))
        RaiseFailure(platform::failureOfHostError(error), where);
}
