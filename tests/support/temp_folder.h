#pragma once
#include <filesystem>
#include <string>

namespace test {
// A new empty folder under the system's temporary folder.
std::filesystem::path makeTempFolder(const std::string& prefix);
}  // namespace test
