#include "app/drive_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "host/system/state_folder.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The folder the holders' process ids go to: the runtime folder, cleared
// at every boot, else the user's state folder (made when missing); empty
// when neither can be had.
fs::path holderFolder() {
    std::error_code error;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && fs::path(runtime).is_absolute() && fs::is_directory(runtime, error)) return runtime;
    const fs::path folder = host::userStateFolder(std::getenv);
    if (folder.empty()) return {};
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error) ? folder : fs::path();
}

// Named by the drive folder's device and inode: the same for every path to it.
fs::path holderFile(const fs::path& folder, const struct stat& drive) {
    if (folder.empty()) return {};
    char name[80];
    std::snprintf(name, sizeof name, "tessarin-drive-%llx-%llx.pid", static_cast<unsigned long long>(drive.st_dev),
                  static_cast<unsigned long long>(drive.st_ino));
    return folder / name;
}

// Opens the holder file without following a link to it and without waiting
// on something that is no plain file; -1 when it cannot be.
int openHolderFile(const fs::path& file, int flags) {
    const int descriptor = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info {};
    if (descriptor >= 0 && (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(descriptor);
        errno = EINVAL;
        return -1;
    }
    return descriptor;
}

// Who holds the lock, as the holder wrote it; a process that is gone (the
// file is an earlier run's) or a file that cannot be read names none.
long livingHolder(int descriptor) {
    char text[32] = {};
    const ssize_t got = descriptor >= 0 ? ::pread(descriptor, text, sizeof text - 1, 0) : -1;
    const long pid = got > 0 ? std::strtol(text, nullptr, 10) : 0;
    const bool alive = pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    return alive ? pid : 0;
}

std::string holderOf(int descriptor) {
    const long pid = livingHolder(descriptor);
    return pid != 0 ? "process " + std::to_string(pid) : std::string("another process");
}

std::string holderOf(const fs::path& file) {
    if (file.empty()) return holderOf(-1);
    const int descriptor = openHolderFile(file, O_RDONLY);
    std::string holder = holderOf(descriptor);
    if (descriptor >= 0) ::close(descriptor);
    return holder;
}

void writeHolder(int descriptor) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, pid.data(), pid.size(), 0) < 0) {
        // The lock holds without the number; a second run says "another process".
    }
}

std::string inUse(const fs::path& driveFolder, const std::string& holder) {
    return "the drive C: in " + driveFolder.string() + " is in use by another tessarin (" + holder +
           "); one shell runs on a drive at a time";
}

std::string cannotLock(const fs::path& driveFolder, const fs::path& file, int reason) {
    return "cannot lock the drive C: in " + driveFolder.string() + " (" + file.string() + ": " +
           std::strerror(reason) + ")";
}

}  // namespace

std::optional<DriveLock> DriveLock::take(const fs::path& driveFolder, std::string& error) {
    // Read access is enough for a lock: a read-only drive is locked too.
    const int folder = ::open(driveFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat identity {};
    if (folder < 0 || ::fstat(folder, &identity) != 0) {
        error = cannotLock(driveFolder, driveFolder, errno);
        if (folder >= 0) ::close(folder);
        return std::nullopt;
    }
    const fs::path holder = holderFile(holderFolder(), identity);
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
        if (!holder.empty()) {
            const int descriptor = openHolderFile(holder, O_RDWR | O_CREAT);
            if (descriptor >= 0) {
                writeHolder(descriptor);
                ::close(descriptor);
            }
        }
        return DriveLock(folder, holder);
    }
    const int reason = errno;
    ::close(folder);
    if (reason == EWOULDBLOCK) {
        error = inUse(driveFolder, holderOf(holder));
        return std::nullopt;
    }
    // A file system that locks no folders (NFS locks only what is open for
    // writing): the holder file, named by the same identity, is the lock.
    if (holder.empty()) {
        error = cannotLock(driveFolder, driveFolder, reason);
        return std::nullopt;
    }
    return takeThroughHolderFile(driveFolder, holder, error);
}

std::optional<DriveLock> DriveLock::takeThroughHolderFile(const fs::path& driveFolder, const fs::path& holder,
                                                          std::string& error) {
    const int descriptor = openHolderFile(holder, O_RDWR | O_CREAT);
    if (descriptor < 0) {
        error = cannotLock(driveFolder, holder, errno);
        return std::nullopt;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        error = reason == EWOULDBLOCK ? inUse(driveFolder, holderOf(descriptor)) : cannotLock(driveFolder, holder, reason);
        ::close(descriptor);
        return std::nullopt;
    }
    writeHolder(descriptor);
    // The file stays: removing a lock file would let a second run lock a new one.
    return DriveLock(descriptor, {});
}

long DriveLock::holderProcess(const fs::path& driveFolder) {
    struct stat identity {};
    if (::stat(driveFolder.c_str(), &identity) != 0) return 0;
    const fs::path file = holderFile(holderFolder(), identity);
    const int descriptor = file.empty() ? -1 : openHolderFile(file, O_RDONLY);
    const long pid = livingHolder(descriptor);
    if (descriptor >= 0) ::close(descriptor);
    return pid;
}

DriveLock::DriveLock(DriveLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), holderFile_(std::move(other.holderFile_)) {
    other.holderFile_.clear();
}

DriveLock& DriveLock::operator=(DriveLock&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        holderFile_ = std::move(other.holderFile_);
        other.holderFile_.clear();
    }
    return *this;
}

DriveLock::~DriveLock() { release(); }

// The process id goes while the lock is still held, so that it never
// removes the next holder's.
void DriveLock::release() {
    if (descriptor_ < 0) return;
    if (!holderFile_.empty()) ::unlink(holderFile_.c_str());
    ::close(descriptor_);
    descriptor_ = -1;
    holderFile_.clear();
}

}  // namespace app
