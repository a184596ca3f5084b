#pragma once
// One shell per drive: a run holds an advisory lock (flock) on a file named
// after its drive C:'s real path, in $XDG_RUNTIME_DIR (else in the drive's
// own folder, as .tessarin.lock; a drive folder the user cannot write has
// none there). The lock goes with the process, however it
// ends, so a lock file left behind never blocks a start; the file holds the
// process id of the run that holds it, for the message of a second run.
#include <filesystem>
#include <optional>
#include <string>

namespace app {

class DriveLock {
public:
    // Locks the drive in `driveFolder`. Nothing when another run holds it or
    // the lock cannot be made; `error` then says so in one line.
    static std::optional<DriveLock> take(const std::filesystem::path& driveFolder, std::string& error);

    DriveLock(DriveLock&& other) noexcept;
    DriveLock& operator=(DriveLock&& other) noexcept;
    DriveLock(const DriveLock&) = delete;
    DriveLock& operator=(const DriveLock&) = delete;
    ~DriveLock();

private:
    explicit DriveLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

// Where the lock of the drive in `driveFolder` is kept.
std::filesystem::path driveLockFile(const std::filesystem::path& driveFolder);

}  // namespace app
