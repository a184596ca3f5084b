#include "app/drive_lock_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "host/system/beneath_folder.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The old lock file's name in the drive's root, and its size at most (a
// process id and a line end).
constexpr const char* kOldLockName = ".tessarin.lock";
constexpr off_t kOldLockLargest = 32;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// An exclusive flock, tried for about a tenth of a second: the others hold
// a holder file only for as long as it takes to write or remove it.
bool lockBriefly(int descriptor) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    errno = EWOULDBLOCK;
    return false;
}

// Whether `name` holds a process id and nothing else (a line end may follow).
bool holdsOnlyPid(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return digits > 0 && (digits == text.size() || (digits + 1 == text.size() && text[digits] == '\n'));
}

bool isHolderName(const std::string& name) {
    const auto endsWith = [&name](const std::string& end) {
        return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    // .lock: the runtime folder's lock files of an earlier version.
    return name.rfind("tessarin-drive-", 0) == 0 && (endsWith(".pid") || endsWith(".lock"));
}

}  // namespace

int lockHolderFile(const fs::path& file, bool create) {
    // A name that leads to another file once locked was removed or replaced
    // meanwhile: the lock is taken again on what it leads to now.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int descriptor =
            ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (descriptor < 0) return -1;
        struct stat opened {};
        struct stat named {};
        const bool plain = ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode);
        if (!plain || !lockBriefly(descriptor)) {
            const int reason = plain ? errno : EINVAL;
            ::close(descriptor);
            errno = reason;
            return -1;
        }
        if (::lstat(file.c_str(), &named) == 0 && sameFile(opened, named)) return descriptor;
        ::close(descriptor);
        if (!create) return errno = ENOENT, -1;
    }
    errno = EAGAIN;
    return -1;
}

bool processAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

long holderPid(int descriptor) {
    char text[32] = {};
    const ssize_t got = descriptor >= 0 ? ::pread(descriptor, text, sizeof text - 1, 0) : -1;
    return got > 0 ? std::strtol(text, nullptr, 10) : 0;
}

void removeStaleHolderFiles(const fs::path& folder, const fs::path& keep) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path file = entry->path();
        if (file == keep || !isHolderName(file.filename().string())) continue;
        const int descriptor = lockHolderFile(file, false);
        if (descriptor < 0) continue;
        if (!processAlive(holderPid(descriptor))) ::unlink(file.c_str());
        ::close(descriptor);
    }
}

void removeOldDriveLockFile(const fs::path& driveFolder, const struct stat& drive) {
    const host::BeneathFolder root(driveFolder);
    struct stat rootInfo {};
    if (!root.valid() || ::fstat(root.descriptor(), &rootInfo) != 0 || !sameFile(rootInfo, drive)) return;
    // Nothing but a small plain file of that name is opened at all.
    struct stat named {};
    const auto plainAtName = [&root, &named] {
        return ::fstatat(root.descriptor(), kOldLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) &&
               named.st_size <= kOldLockLargest;
    };
    if (!plainAtName()) return;
    const int descriptor = root.open(kOldLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat opened {};
    char text[kOldLockLargest + 1] = {};
    const bool same = ::fstat(descriptor, &opened) == 0 && sameFile(opened, named);
    const ssize_t got = same ? ::pread(descriptor, text, kOldLockLargest, 0) : -1;
    // A run of the earlier version holds an flock on it while it lasts.
    if (got > 0 && holdsOnlyPid(std::string(text, static_cast<std::size_t>(got))) &&
        ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && plainAtName() && sameFile(opened, named))
        root.unlink(kOldLockName);
    ::close(descriptor);
}

}  // namespace app
