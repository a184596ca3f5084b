#pragma once
// The files around the drive lock: the holder files (one process id each,
// named by a drive's identity), changed or removed only while the one that
// does it holds an flock on the file its name still leads to, so that no
// run removes a file a newer run has just made; and what earlier runs left
// behind (a killed run's holder file, the lock file an earlier version kept
// in the drive's root).
#include <sys/stat.h>

#include <filesystem>

namespace app {

// Opens the holder file `file` (made when `create`) without following a link
// and locks it (flock, exclusive); -1 with errno set when it cannot be,
// EWOULDBLOCK when another process holds it for longer than a moment. The
// descriptor is closed on exec; the name led to its file once it was locked.
int lockHolderFile(const std::filesystem::path& file, bool create);

// Whether the process `pid` lives (one of another user's counts).
bool processAlive(long pid);

// The process id a holder file names, 0 for none.
long holderPid(int descriptor);

// Removes the holder files in `folder` whose process is gone and that
// nobody holds, `keep` aside.
void removeStaleHolderFiles(const std::filesystem::path& folder, const std::filesystem::path& keep);

// Removes the lock file an earlier version kept in the root of the drive
// whose folder has the identity `drive`: only a plain file of that name
// that holds a process id, and only when no run of that version holds it.
void removeOldDriveLockFile(const std::filesystem::path& driveFolder, const struct stat& drive);

}  // namespace app
