#pragma once
// One shell per drive: a run holds an advisory lock (flock) on its drive
// C:'s folder itself, so the folder's identity (device and inode) is the
// key whatever path, symbolic link or bind mount leads to it. The lock goes
// with the process, however it ends, and is not handed on to the programs
// it starts or replaces itself with. For the message of a second run the
// holder's process id is kept in a small file named by that identity, in
// $XDG_RUNTIME_DIR (else in the user's state folder), never in the drive;
// a run removes it at its end, and the ones killed runs left at its start.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace app {

class DriveLock {
public:
    // Locks the drive in `driveFolder`. Nothing when another run holds it or
    // the lock cannot be made; `error` then says so in one line.
    static std::optional<DriveLock> take(const std::filesystem::path& driveFolder, std::string& error);
    // The process that holds the drive in `driveFolder`, as its holder file
    // says, while it lives; 0 when none is known.
    static long holderProcess(const std::filesystem::path& driveFolder);

    DriveLock(DriveLock&& other) noexcept;
    DriveLock& operator=(DriveLock&& other) noexcept;
    DriveLock(const DriveLock&) = delete;
    DriveLock& operator=(const DriveLock&) = delete;
    ~DriveLock();

private:
    DriveLock(int descriptor, std::filesystem::path holderFile, bool holderIsLock)
        : descriptor_(descriptor), holderFile_(std::move(holderFile)), holderIsLock_(holderIsLock) {}
    static std::optional<DriveLock> takeThroughHolderFile(const std::filesystem::path& driveFolder,
                                                          const struct stat& drive,
                                                          const std::filesystem::path& holderFile, std::string& error);
    void release();

    int descriptor_ = -1;
    // The file that holds the process id, removed at the end (empty when no
    // id was kept); it is the lock itself where folders cannot be locked.
    std::filesystem::path holderFile_;
    bool holderIsLock_ = false;
};

}  // namespace app
