// DOS paths on a drive of a few folders and files: however a path is
// written, what it resolves to stays inside its drive's folder, and a
// change of directory leaves a current directory that resolves again.
// The input is two paths, split at the first NUL: a directory to change to,
// and a path to resolve from there.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dos/path_rules.h"
#include "fuzz_platform.h"
#include "platform/dos_paths.h"

namespace {

namespace fs = std::filesystem;

bool inside(const fs::path& folder, const fs::path& path) {
    const std::string f = folder.lexically_normal().string(), p = path.lexically_normal().string();
    return p == f || (p.starts_with(f) && (p[f.size()] == '/' || f.ends_with("/")));
}

void checkResolved(const platform::DosDrives& drives, const std::string& dosPath, const fs::path& drive) {
    const platform::DosDrives::Resolved resolved = drives.resolve(dosPath);
    if (resolved.error != platform::PathError::None) return;
    if (!inside(drive, resolved.hostPath)) std::abort();
    // What resolves as a folder is one.
    std::error_code error;
    if (resolved.isDirectory && !fs::is_directory(resolved.hostPath, error)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path drive = [] {
        const fs::path folder = fuzz::makeFolder("tessarin-fuzz-paths");
        for (const char* sub : {"TESSARIN/desktop", "Games/Old", "games2", "a b", "UPPER/lower"})
            fs::create_directories(folder / sub);
        for (const char* file : {"DONT-DEL.ETE", "TESSARIN/tessarin.ini", "TESSARIN/desktop/1.lnk", "Games/GUESS.COM"})
            std::ofstream(folder / file) << "x";
        return folder;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string directory = input.substr(0, split);
    const std::string path = split == std::string::npos ? std::string() : input.substr(split + 1);

    dos::splitPath(directory);
    dos::walkNames(dos::splitDirectory(directory), dos::splitPath(path).names);

    platform::DosDrives drives;
    drives.mapDrive('C', drive);
    drives.mapDrive('D', drive / "Games");
    checkResolved(drives, directory, drive);
    if (drives.changeDirectory(directory) == platform::PathError::None) {
        for (char letter : {'C', 'D'}) {
            const std::string current = std::string(1, letter) + ":" + drives.currentDirectory(letter);
            const platform::DosDrives::Resolved again = drives.resolve(current);
            if (again.error != platform::PathError::None || !again.isDirectory) std::abort();
        }
    }
    checkResolved(drives, path, drive);
    if (!inside(drive, drives.currentHostDirectory())) std::abort();
    return 0;
}
