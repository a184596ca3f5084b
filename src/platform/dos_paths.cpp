#include "platform/dos_paths.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr char kNoDrive = 0;

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isDriveLetter(char c) { return upperLetter(c) >= 'A' && upperLetter(c) <= 'Z'; }
bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Control characters and the characters DOS keeps for wildcards, redirection
// and drive letters never appear in a name.
bool isRefusedInName(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
    return std::string_view("<>|\"*?:").find(c) != std::string_view::npos;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerLetter(a[i]) != lowerLetter(b[i])) return false;
    return true;
}

// A DOS path taken apart: the drive, the components from the drive's root
// with "." and ".." already applied, and whether it ended in a separator.
struct ParsedPath {
    PathError error = PathError::None;
    char drive = kNoDrive;
    std::vector<std::string> components;
    bool trailingSeparator = false;
};

std::vector<std::string> splitDirectory(const std::string& directory) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : directory) {
        if (isSeparator(c)) {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

ParsedPath parse(const std::string& dosPath, char currentDrive, const std::map<char, std::string>& currentDirectories) {
    ParsedPath parsed;
    if (dosPath.empty()) {
        parsed.error = PathError::BadFileName;
        return parsed;
    }
    std::string_view rest = dosPath;
    parsed.drive = currentDrive;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (!isDriveLetter(rest[0])) {
            parsed.error = PathError::BadFileName;
            return parsed;
        }
        parsed.drive = upperLetter(rest[0]);
        rest.remove_prefix(2);
    }
    if (rest.empty() || !isSeparator(rest.front())) {
        auto found = currentDirectories.find(parsed.drive);
        if (found != currentDirectories.end()) parsed.components = splitDirectory(found->second);
    }
    parsed.trailingSeparator = !rest.empty() && isSeparator(rest.back());

    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        std::string_view part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parsed.components.empty()) parsed.components.pop_back();
            continue;
        }
        if (std::any_of(part.begin(), part.end(), isRefusedInName)) {
            parsed.error = PathError::BadFileName;
            return parsed;
        }
        parsed.components.emplace_back(part);
    }
    return parsed;
}

// The entry of `folder` that `name` stands for: the exact name when it
// exists, else the first (by byte order) that matches ignoring case.
std::optional<std::string> findEntry(const fs::path& folder, const std::string& name) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder / name, error))) return name;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (equalIgnoringCase(candidate, name) && (!best || candidate < *best)) best = std::move(candidate);
    }
    return best;
}

bool isDirectoryOnDisk(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::status(path, error));
}

// A parsed path walked on disk. `diskNames` holds the names found, in the
// case they have on disk (a missing last component keeps the given case).
struct Walk {
    DosDrives::Resolved resolved;
    std::vector<std::string> diskNames;
};

Walk walk(const ParsedPath& parsed, const std::map<char, fs::path>& folders) {
    Walk result;
    DosDrives::Resolved& resolved = result.resolved;
    if (parsed.error != PathError::None) {
        resolved.error = parsed.error;
        return result;
    }
    auto folder = folders.find(parsed.drive);
    if (folder == folders.end()) {
        resolved.error = PathError::PathNotFound;
        return result;
    }
    fs::path host = folder->second;
    if (!isDirectoryOnDisk(host)) {
        resolved.error = PathError::PathNotFound;
        return result;
    }
    for (std::size_t i = 0; i < parsed.components.size(); ++i) {
        const bool last = i + 1 == parsed.components.size();
        std::optional<std::string> entry = findEntry(host, parsed.components[i]);
        if (!entry) {
            if (!last || parsed.trailingSeparator) {
                resolved.error = PathError::PathNotFound;
                return result;
            }
            result.diskNames.push_back(parsed.components[i]);
            resolved.hostPath = host / parsed.components[i];
            return result;
        }
        host /= *entry;
        result.diskNames.push_back(std::move(*entry));
        if (!last && !isDirectoryOnDisk(host)) {
            resolved.error = PathError::PathNotFound;
            return result;
        }
    }
    resolved.hostPath = host;
    std::error_code error;
    resolved.exists = fs::exists(fs::status(host, error));
    resolved.isDirectory = isDirectoryOnDisk(host);
    if (parsed.trailingSeparator && !resolved.isDirectory) resolved.error = PathError::PathNotFound;
    return result;
}

std::string joinDirectory(const std::vector<std::string>& names) {
    if (names.empty()) return "\\";
    std::string directory;
    for (const std::string& name : names) directory += "\\" + name;
    return directory;
}

std::string driveVariable(const char* prefix, char drive) { return std::string(prefix) + drive; }

}  // namespace

void DosDrives::mapDrive(char drive, const fs::path& hostFolder) {
    drive = upperLetter(drive);
    if (!isDriveLetter(drive)) return;
    folders_[drive] = hostFolder;
    currentDirectories_.insert_or_assign(drive, std::string(1, '\\'));
}

bool DosDrives::isMapped(char drive) const { return folders_.count(upperLetter(drive)) != 0; }

fs::path DosDrives::hostFolder(char drive) const {
    auto found = folders_.find(upperLetter(drive));
    return found == folders_.end() ? fs::path() : found->second;
}

void DosDrives::setCurrentDrive(char drive) {
    if (isDriveLetter(drive)) currentDrive_ = upperLetter(drive);
}

std::string DosDrives::currentDirectory(char drive) const {
    auto found = currentDirectories_.find(upperLetter(drive));
    return found == currentDirectories_.end() ? "\\" : found->second;
}

PathError DosDrives::changeDirectory(const std::string& dosPath) {
    ParsedPath parsed = parse(dosPath, currentDrive_, currentDirectories_);
    Walk found = walk(parsed, folders_);
    if (found.resolved.error != PathError::None) return found.resolved.error;
    if (!found.resolved.isDirectory) return PathError::PathNotFound;
    currentDirectories_[parsed.drive] = joinDirectory(found.diskNames);
    return PathError::None;
}

DosDrives::Resolved DosDrives::resolve(const std::string& dosPath) const {
    return walk(parse(dosPath, currentDrive_, currentDirectories_), folders_).resolved;
}

fs::path DosDrives::currentHostDirectory() const {
    fs::path host = hostFolder(currentDrive_);
    for (const std::string& name : splitDirectory(currentDirectory(currentDrive_))) host /= name;
    return host;
}

void DosDrives::exportTo(std::map<std::string, std::string>& environment) const {
    for (const auto& [drive, folder] : folders_) {
        environment[driveVariable("TESSARIN_DRIVE_", drive)] = folder.string();
        environment[driveVariable("TESSARIN_CWD_", drive)] = currentDirectory(drive);
    }
    environment["TESSARIN_CURRENT_DRIVE"] = std::string(1, currentDrive_);
}

DosDrives DosDrives::importFrom(const std::function<const char*(const char*)>& getVariable) {
    DosDrives drives;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        const char* folder = getVariable(driveVariable("TESSARIN_DRIVE_", drive).c_str());
        if (!folder || !*folder) continue;
        drives.mapDrive(drive, folder);
        // A directory that no longer exists leaves the drive at its root.
        const char* directory = getVariable(driveVariable("TESSARIN_CWD_", drive).c_str());
        if (directory && *directory) drives.changeDirectory(std::string(1, drive) + ":" + directory);
    }
    const char* current = getVariable("TESSARIN_CURRENT_DRIVE");
    if (current && isDriveLetter(current[0]) && current[1] == '\0') drives.setCurrentDrive(current[0]);
    return drives;
}

}  // namespace platform
