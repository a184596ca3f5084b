/*
 * Keeps two runs off one drive with a flock on a file that driveLockFile derives from the folder's
 * real path. DriveLock::take opens and locks it, then writes the process id for a rival's message.
 * The object owns the descriptor and its lifetime is the lock's; -1 stands for an object that
 * holds nothing, which is also what a drive in an unwritable folder gets.
 */
#include "app/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

// FNV-1a: the same name for the same folder in every version of the program.
std::uint64_t nameHash(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

std::string holderOf(int descriptor) {
    // The buffer starts as zeros and the read leaves the last byte alone, so strtol finds an end.
    // An empty file gives 0, hence "another process".
    char text[32] = {};
    const ssize_t got = pread(descriptor, text, sizeof text - 1, 0);
    const long pid = got > 0 ? std::strtol(text, nullptr, 10) : 0;
    return pid > 0 ? "process " + std::to_string(pid) : std::string("another process");
}

}  // namespace

fs::path driveLockFile(const fs::path& driveFolder) {
    std::error_code error;
    // Resolving links makes two paths to one folder share one lock.
    fs::path real = fs::canonical(driveFolder, error);
    if (error) real = fs::absolute(driveFolder, error);
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder && fs::path(runtimeFolder).is_absolute() && fs::is_directory(runtimeFolder, error)) {
        char name[64];
        std::snprintf(name, sizeof name, "tessarin-drive-%016llx.lock",
                      static_cast<unsigned long long>(nameHash(real.string())));
        return fs::path(runtimeFolder) / name;
    }
    return real / ".tessarin.lock";
}

std::optional<DriveLock> DriveLock::take(const fs::path& driveFolder, std::string& error) {
    const fs::path file = driveLockFile(driveFolder);
    std::error_code ignored;
    // O_CLOEXEC keeps programs started later from inheriting the descriptor, and with it the lock.
    // The file is not truncated here, because that would wipe the holder's number before the lock
    // is won.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A drive the user cannot write (a read-only copy) takes no lock: no
    // run can change its files anyway.
    if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM) &&
        file.parent_path() == fs::canonical(driveFolder, ignored))
        return DriveLock(-1);
    if (descriptor < 0) {
        error = "cannot lock the drive C: in " + driveFolder.string() + " (" + file.string() + ": " +
                std::strerror(errno) + ")";
        return std::nullopt;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since later calls may change errno.
        const int reason = errno;
        error = reason == EWOULDBLOCK ? "the drive C: in " + driveFolder.string() + " is in use by another tessarin (" +
                                            holderOf(descriptor) + "); one shell runs on a drive at a time"
                                      : "cannot lock the drive C: in " + driveFolder.string() + " (" + file.string() +
                                            ": " + std::strerror(reason) + ")";
        ::close(descriptor);
        return std::nullopt;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, pid.data(), pid.size(), 0) < 0) {
        // The lock holds without the number; a second run says "another process".
    }
    return DriveLock(descriptor);
}

// The source gives up its descriptor, or its destructor would close it and drop the lock.
DriveLock::DriveLock(DriveLock&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }

DriveLock& DriveLock::operator=(DriveLock&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

DriveLock::~DriveLock() {
    // Closing releases the lock; the file itself stays.
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace app
