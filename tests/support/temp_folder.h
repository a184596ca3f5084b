#pragma once
// The tests' own folders: new temporary ones, and the state folder.
#include <filesystem>
#include <string>

namespace test {
// A new empty folder under the system's temporary folder.
std::filesystem::path makeTempFolder(const std::string& prefix);
// The same in memory (/dev/shm) when the machine has a memory file system
// there, else under the temporary folder: for tests whose runs save files
// to the disk many times over, each save waiting for the disk.
std::filesystem::path makeMemoryFolder(const std::string& prefix);

// The program keeps its register of files being written below
// XDG_STATE_HOME; a test binary that links this file sets it to this
// folder of the build at its start (unless the run gives one), so that no
// test writes into the user's own.
std::filesystem::path testStateHome();
}  // namespace test
