#include "fuzz_platform.h"

#include <cstdlib>
#include <fstream>

#include "platform/dos_paths.h"
#include "platform/dos_services.h"
#include "platform/file_table.h"

namespace fuzz {

void VirtualHost::attach(machine::HostFront& front) {
    front_ = &front;
    front_->attachAudio(this);
}

void VirtualHost::pump(host::InputDelivery) {
    now_ += 1000;
    quitWhenSpent();
}

void VirtualHost::waitUntil(host::Nanoseconds deadline, host::InputDelivery) {
    if (deadline == machine::kNever) {
        if (front_) front_->requestQuit();
        return;
    }
    now_ = std::max(now_, std::min(deadline, end_));
    quitWhenSpent();
}

void VirtualHost::startInput(host::Nanoseconds budget) { end_ = now_ + budget; }

void VirtualHost::quitWhenSpent() {
    if (now_ >= end_ && front_) front_->requestQuit();
}

std::filesystem::path makeFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

Platform::Platform() : runtime(machine, host, platform::RuntimeOptions{}), drive_(makeFolder("tessarin-fuzz")) {
    host.attach(machine);
    runtime.drives->mapDrive('C', drive_);
    platform::installRuntime(&runtime);
}

Platform::~Platform() {
    platform::installRuntime(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(drive_, ignored);
}

void Platform::startInput(host::Nanoseconds budget) {
    runtime.files->discardAll();
    machine.clearQuitRequest();
    machine.keyboard.discardAll();
    host.startInput(budget);
    SetScreenMode(ScreenMode::GraphicsMode);
}

void Platform::writeFile(const std::string& relativePath, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path file = drive_ / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Platform& platformForRun() {
    static Platform platform;
    return platform;
}

}  // namespace fuzz
