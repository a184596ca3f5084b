/*
 * Gives the fuzz targets an emulated PC whose time is only a counter, and temporary folders to
 * work in. The first call for the platform builds it, and later calls return the same one, so its
 * clock and drive carry over from input to input. For each input, startInput clears what the last
 * one left and sets a new end time; pumps and waits then move the clock towards it and ask the
 * machine to quit once it is reached.
 */
#include "fuzz_platform.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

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
    // Nothing would end this wait, so the clock stays put and the machine is asked to quit.
    if (deadline == machine::kNever) {
        if (front_) front_->requestQuit();
        return;
    }
    // The clock never runs back, and a wait stops at the budget's end: at 5 s with the end at 60
    // s, a deadline of 90 s gives 60 s and a quit request.
    now_ = std::max(now_, std::min(deadline, end_));
    quitWhenSpent();
}

void VirtualHost::startInput(host::Nanoseconds budget) { end_ = now_ + budget; }

void VirtualHost::quitWhenSpent() {
    if (now_ >= end_ && front_) front_->requestQuit();
}

namespace {

namespace fs = std::filesystem;

std::vector<fs::path>& madeFolders() {
    static std::vector<fs::path> folders;
    return folders;
}

void removeMadeFolders() {
    std::error_code ignored;
    for (const fs::path& folder : madeFolders()) fs::remove_all(folder, ignored);
}

// "tessarin-fuzz...-<pid>-XXXXXX" of a run that crashed or was killed.
void removeStaleFolders() {
    std::error_code error;
    for (fs::directory_iterator it(fs::temp_directory_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("tessarin-fuzz") || name.size() < 8) continue;
        // "tessarin-fuzz-paths-4242-Ab12Cd" leaves "tessarin-fuzz-paths-4242", and so the digits
        // "4242".
        const std::string rest = name.substr(0, name.size() - 7);  // without "-XXXXXX"
        const std::size_t dash = rest.rfind('-');
        if (dash == std::string::npos) continue;
        const std::string digits = rest.substr(dash + 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 only probes. A failure other than ESRCH, such as EPERM, can mean a live
        // process, so its folder stays.
        if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

}  // namespace

std::filesystem::path makeFolder(const std::string& prefix) {
    // This call also constructs the list before atexit registers the handler, so the list outlives
    // the handler's run.
    if (madeFolders().empty()) {
        removeStaleFolders();
        std::atexit(removeMadeFolders);
    }
    std::string pattern =
        (fs::temp_directory_path() / (prefix + "-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    madeFolders().push_back(pattern);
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
    // Set before the mode change, so that a pump there would not meet the last input's spent
    // budget.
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
