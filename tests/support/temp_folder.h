#pragma once
#include <filesystem>
#include <string>

namespace test {
// A new empty folder under the system's temporary folder.
std::filesystem::path makeTempFolder(const std::string& prefix);
// The same in memory (/dev/shm) when the machine has a memory file system
// there, else under the temporary folder: for tests whose runs save files
// to the disk many times over, each save waiting for the disk.
std::filesystem::path makeMemoryFolder(const std::string& prefix);
}  // namespace test
