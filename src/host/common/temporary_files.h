#pragma once
// Temporary files that become a file only when complete. A new content is
// written to ".NAME.<pid>-<serial>.tmp" beside NAME and renamed over it once
// it is on the disk, so NAME holds its old content or the whole new one.
//
// Every temporary this process has open is known twice: in memory, so that
// an end by a signal removes it (removeTemporariesNow is safe in a signal
// handler), and in a register on the disk, a symbolic link to it named
// "<pid>-<serial>" in $XDG_STATE_HOME/tessarin/writing (else
// ~/.local/state/tessarin/writing), so that what a killed process left
// behind is removed by the next start (removeStaleTemporaries). Without a
// place for the register only the memory knows.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace host {

// Creates a new temporary file for `target` with `mode` (less the umask)
// and registers it. Returns its descriptor, or -1 with errno set.
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary, mode_t mode = 0666);

// Puts what was written on the disk, closes the descriptor and renames the
// temporary over `target`, then syncs the folder. Returns 0 or the host's
// error number; after a failure the temporary is gone and `target` is as
// it was.
int commitTemporary(int descriptor, const std::filesystem::path& temporary, const std::filesystem::path& target);

// The folder's entries reach the disk, the renames among them. Returns 0 or
// the host's error number; a folder that cannot be opened for this is left
// to the host (0).
int syncFolder(const std::filesystem::path& folder);

// Closes the descriptor (when not -1) and removes the temporary.
void discardTemporary(int descriptor, const std::filesystem::path& temporary);

// Removes every temporary this process has open; safe in a signal handler.
void removeTemporariesNow();

// Removes the temporaries that processes which are gone left behind: the
// registered files and the private folders. Run at a start.
void removeStaleTemporaries();

// A private folder in the host's temporary folder, "PREFIX-<pid>-XXXXXX"
// ("tessarin-headless", "tessarin-dos", "tessarin-window");
// removeStaleTemporaries removes those of processes that are gone. Empty
// with errno set when none can be made.
std::filesystem::path makePrivateFolder(const std::string& prefix);

// Whether the process `pid` still runs (one that cannot be asked counts as
// running).
bool processRuns(pid_t pid);

}  // namespace host
