#include "support/temp_folder.h"

#include <cstdlib>
#include <stdexcept>

namespace test {

namespace {

// Before any test runs; the programs the tests start inherit it.
const bool stateHomeSet = [] { return setenv("XDG_STATE_HOME", TESSARIN_BUILD_DIR "/test-state-home", 0) == 0; }();

}  // namespace

std::filesystem::path makeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("tessarin-" + prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::filesystem::path testStateHome() { return std::getenv("XDG_STATE_HOME"); }

}  // namespace test
