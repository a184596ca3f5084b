/*
 * Looks for what a run can leave behind: temporary files under a folder and processes that still
 * carry a marker in their environment. A directory error ends either walk, and what was found
 * until then is returned.
 */
#include "support/leftovers.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace test {

namespace fs = std::filesystem;

std::vector<fs::path> temporariesBelow(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // More than five characters means something stands between the dot and ".tmp"; a file
        // named just ".tmp" is not counted.
        if (name.size() > 5 && name.front() == '.' && name.ends_with(".tmp")) found.push_back(it->path());
    }
    return found;
}

std::vector<pid_t> processesMarked(const std::string& marker) {
    std::vector<pid_t> found;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // An environment that can't be read comes out empty and matches nothing.
        std::ifstream in(it->path() / "environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Entries are separated by NUL bytes.
        const std::string entry = marker + '\0';
        // The NUL on each side makes whole entries match: "A=1" finds neither "A=12" nor "BA=1".
        if (environment.starts_with(entry) || environment.find('\0' + entry) != std::string::npos) {
            const auto pid = static_cast<pid_t>(std::stol(name));
            if (pid != ::getpid()) found.push_back(pid);
        }
    }
    return found;
}

}  // namespace test
