// The shell started headless, in this process, on a drive whose files come
// from the input: the input is split at lines "====" into the contents of
// the files below, in this order; the files it does not reach keep a good
// installation's content. A short script then clicks a link, opens and
// leaves the shutdown dialog and opens the start menu, on the virtual clock.
// Nothing outside the drive can run: no command interpreter and no DOSBox
// is there to be found.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/native_boot.h"
#include "fuzz_platform.h"
#include "host/common/wave_io.h"
#include "startup/dispatcher.h"
#include "support/fixture_drive.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles[] = {
    "DONT-DEL.ETE",           "TESSARIN/tessarin.ini",  "TESSARIN/tsx.ini",   "TESSARIN/desktop/1.lnk",
    "TESSARIN/desktop/2.lnk", "TESSARIN/Plume.qbf",     "TESSARIN/impact.qbf", "TESSARIN/dat1.cfg",
    "TESSARIN/dat2.cfg",
};
constexpr std::string_view kSeparator = "\n====\n";

// The link last: its command cannot run, which ends the shell.
constexpr const char* kScript =
    "wait 6\n"
    "key esc\nwait 0.5\nkey 2\nwait 0.2\n"
    "click 385 205\nwait 1\n"            // the shutdown dialog, left with Cancel
    "move 50 465\ndown\nup\nwait 0.5\n"  // the start menu
    "key x\nwait 0.5\n"
    "click 50 35\nwait 1\nquit\n";       // the first link

// The shell, where anything but its own failures and its end escaping is
// a fault (the program would end with one line, status 1).
int runShellCatchingNothingElse() {
    try {
        return RunShell();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& escaped) {
        std::fprintf(stderr, "escaped the shell: %s\n", escaped.what());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("PATH", "/nonexistent-tessarin-fuzz", 1);
    unsetenv("COMSPEC");
    unsetenv("BLASTER");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = fuzz::makeFolder("tessarin-fuzz-startup");
    static const fs::path drive = folder / "drive";
    static const std::string scriptFile = [] {
        const fs::path file = folder / "script.txt";
        std::ofstream(file) << kScript;
        return file.string();
    }();
    fs::remove_all(drive);
    test::FixtureDrive fixture;
    fixture.links[1] = test::linkFile("Tool", "C:\\TESSARIN", "pc dat1.cfg /s:60");
    fixture.writeTo(drive);
    // A short start and quit sound, for the card.
    const std::string sound = host::encodeWave({1, 11025, 8}, std::string(2205, '\x90'));
    for (const char* name : {"dat1.cfg", "dat2.cfg"}) std::ofstream(drive / "TESSARIN" / name, std::ios::binary) << sound;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const char* name : kFiles) {
        if (input.empty()) break;
        const std::size_t end = input.find(kSeparator);
        const std::string_view content = input.substr(0, end);
        fs::create_directories((drive / name).parent_path());
        std::ofstream(drive / name, std::ios::binary | std::ios::trunc)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + kSeparator.size());
    }

    std::vector<std::string> arguments = {"tessarin", "--headless", "--drive", "C=" + drive.string(), "--script",
                                          scriptFile};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    app::NativeBoot steps;
    const int status = BootMachine(static_cast<int>(arguments.size()), argv.data(), runShellCatchingNothingElse, steps);
    // A normal end or a fatal failure; no output can fail, no signal came.
    if (status != 0 && status != 1) std::abort();
    return 0;
}
