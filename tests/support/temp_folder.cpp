/*
 * Makes uniquely named folders for the tests, on disk or in memory, and points the state folder
 * into the build before main runs. The caller removes the folders.
 */
#include "support/temp_folder.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace test {

namespace {

// Before any test runs; the programs the tests start inherit it.
const bool stateHomeSet = [] { return setenv("XDG_STATE_HOME", TESSARIN_BUILD_DIR "/test-state-home", 0) == 0; }();

std::filesystem::path makeFolderIn(const std::filesystem::path& parent, const std::string& prefix) {
    std::string pattern = (parent / ("tessarin-" + prefix + "-XXXXXX")).string();
    // mkdtemp writes the name it chose over the X's, so `pattern` holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// The magic number statfs gives for tmpfs.
constexpr long kTmpfsMagic = 0x01021994;

}  // namespace

std::filesystem::path makeTempFolder(const std::string& prefix) {
    return makeFolderIn(std::filesystem::temp_directory_path(), prefix);
}

std::filesystem::path makeMemoryFolder(const std::string& prefix) {
    const char* memory = "/dev/shm";
    struct statfs info {};
    // The path alone proves nothing: it may be an ordinary folder on the disk, or not writable.
    if (statfs(memory, &info) == 0 && static_cast<long>(info.f_type) == kTmpfsMagic && access(memory, W_OK) == 0)
        return makeFolderIn(memory, prefix);
    return makeTempFolder(prefix);
}

std::filesystem::path testStateHome() { return std::getenv("XDG_STATE_HOME"); }

}  // namespace test
