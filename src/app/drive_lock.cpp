#include "app/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "app/drive_lock_files.h"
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

// The living process that holds the lock, as the holder file names it; 0
// when the process is gone (the file is an earlier run's) or the file
// cannot be read.
long livingHolderOf(const fs::path& file) {
    const int descriptor = file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    const bool plain = descriptor >= 0 && ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    const long pid = plain ? holderPid(descriptor) : 0;
    if (descriptor >= 0) ::close(descriptor);
    return processAlive(pid) ? pid : 0;
}

std::string holderOf(const fs::path& file) {
    const long pid = livingHolderOf(file);
    return pid != 0 ? "process " + std::to_string(pid) : std::string("another process");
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
    const fs::path folderOfHolders = holderFolder();
    const fs::path holder = holderFile(folderOfHolders, identity);
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
        removeOldDriveLockFile(driveFolder, identity);
        if (!holder.empty()) {
            const int descriptor = lockHolderFile(holder, true);
            if (descriptor >= 0) {
                writeHolder(descriptor);
                ::close(descriptor);
            }
            removeStaleHolderFiles(folderOfHolders, holder);
        }
        return DriveLock(folder, holder, false);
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
    return takeThroughHolderFile(driveFolder, identity, holder, error);
}

std::optional<DriveLock> DriveLock::takeThroughHolderFile(const fs::path& driveFolder, const struct stat& drive,
                                                          const fs::path& holder, std::string& error) {
    const int descriptor = lockHolderFile(holder, true);
    if (descriptor < 0) {
        const int reason = errno;
        error = reason == EWOULDBLOCK ? inUse(driveFolder, holderOf(holder)) : cannotLock(driveFolder, holder, reason);
        return std::nullopt;
    }
    writeHolder(descriptor);
    removeOldDriveLockFile(driveFolder, drive);
    removeStaleHolderFiles(holder.parent_path(), holder);
    return DriveLock(descriptor, holder, true);
}

long DriveLock::holderProcess(const fs::path& driveFolder) {
    struct stat identity {};
    if (::stat(driveFolder.c_str(), &identity) != 0) return 0;
    return livingHolderOf(holderFile(holderFolder(), identity));
}

DriveLock::DriveLock(DriveLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), holderFile_(std::move(other.holderFile_)),
      holderIsLock_(other.holderIsLock_) {
    other.holderFile_.clear();
}

DriveLock& DriveLock::operator=(DriveLock&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        holderFile_ = std::move(other.holderFile_);
        holderIsLock_ = other.holderIsLock_;
        other.holderFile_.clear();
    }
    return *this;
}

DriveLock::~DriveLock() { release(); }

// The holder file goes while the drive's lock and the file's own are held,
// unless it names another process that lives (then it is no longer this
// run's to remove).
void DriveLock::release() {
    if (descriptor_ < 0) return;
    if (holderIsLock_) {
        ::unlink(holderFile_.c_str());
    } else if (!holderFile_.empty()) {
        const int descriptor = lockHolderFile(holderFile_, false);
        const long pid = descriptor >= 0 ? holderPid(descriptor) : 0;
        if (descriptor >= 0 && (pid == ::getpid() || !processAlive(pid))) ::unlink(holderFile_.c_str());
        if (descriptor >= 0) ::close(descriptor);
    }
    ::close(descriptor_);
    descriptor_ = -1;
    holderFile_.clear();
}

}  // namespace app
