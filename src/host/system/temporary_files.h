#pragma once
// The register of the temporary files this process writes
// (host/system/replaced_file.h makes them), and its private folders.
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

// A name for a new temporary of `targetName` in `folder` (absolute):
// ".NAME.<pid>-<serial>.tmp", registered before the file exists, so that no
// moment leaves it unknown. Made with O_EXCL by the caller, which calls
// unregisterTemporary once it is renamed or removed (or when the name was
// taken, and tries the next).
struct TemporaryName {
    std::string name;            // in the folder
    std::filesystem::path path;  // folder / name
};
TemporaryName registerTemporary(const std::filesystem::path& folder, const std::string& targetName);
void unregisterTemporary(const std::filesystem::path& temporary);

// A serial for temporary names of this process that no other name of it has.
unsigned nextTemporarySerial();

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
