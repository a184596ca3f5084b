/*
 * Gives each test a runtime whose drive C: is a new temporary folder, and installs it for the
 * program's code to find. The file helpers work on that folder directly, not through the runtime.
 */
#include "support/platform_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/dos_emulator.h"
#include "platform/dos_paths.h"
#include "platform/host_processes.h"
#include "support/temp_folder.h"

namespace test {

PlatformTest::PlatformTest() : driveFolder_(makeTempFolder("drive")) {
    host.attach(machine);
    platform::RuntimeOptions options;
    options.programs = std::make_shared<platform::HostProcesses>(std::make_unique<platform::DosBoxRunner>());
    runtime = std::make_unique<platform::Runtime>(machine, host, options);
    runtime->drives->mapDrive('C', driveFolder_);
    platform::installRuntime(runtime.get());
}

PlatformTest::~PlatformTest() {
    // Uninstalled before it is destroyed, so the installed pointer never outlives the runtime.
    platform::installRuntime(nullptr);
    runtime.reset();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(driveFolder_, ignored);
}

void PlatformTest::writeFile(const std::string& relativePath, const std::string& content) {
    std::filesystem::path p = driveFolder_ / relativePath;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string.
std::string PlatformTest::readFile(const std::string& relativePath) const {
    std::ifstream in(driveFolder_ / relativePath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace test
