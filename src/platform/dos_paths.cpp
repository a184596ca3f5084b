/*
 * Maps DOS drives to host folders and turns DOS paths into host paths. A path is first parsed into
 * a drive and a list of names from its root, with the drive's current directory filling in a
 * relative one, and then walked on disk name by name, ignoring case where needed. The drive object
 * holds the mapped folders, a current directory for each mapped drive and the current drive. This
 * state can be written out as environment variables and rebuilt from them.
 */
#include "platform/dos_paths.h"

#include <optional>
#include <system_error>
#include <vector>

#include "dos/path_rules.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

using dos::isDriveLetter;
using dos::upperLetter;

// A DOS path taken apart: the drive, the components from the drive's root
// with "." and ".." already applied, and whether it ended in a separator.
struct ParsedPath {
    PathError error = PathError::None;
    char drive = 0;
    std::vector<std::string> components;
    bool trailingSeparator = false;
};

// Works on text alone and does not look at the disk. A relative path starts from the current
// directory of its own drive, not of the current one: "B:X" goes by B's. A drive with no recorded
// directory starts at its root.
ParsedPath parse(const std::string& dosPath, char currentDrive, const std::map<char, std::string>& currentDirectories) {
    ParsedPath parsed;
    dos::PathParts parts = dos::splitPath(dosPath);
    if (!parts.wellFormed) {
        parsed.error = PathError::BadFileName;
        return parsed;
    }
    parsed.drive = parts.drive ? parts.drive : currentDrive;
    std::vector<std::string> start;
    if (!parts.fromRoot) {
        auto found = currentDirectories.find(parsed.drive);
        if (found != currentDirectories.end()) start = dos::splitDirectory(found->second);
    }
    parsed.components = dos::walkNames(std::move(start), parts.names);
    parsed.trailingSeparator = parts.trailingSeparator;
    return parsed;
}

// The entry of `folder` that `name` stands for: the exact name when it
// exists, else the first (by byte order) that matches ignoring case.
std::optional<std::string> findEntry(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link still counts as an entry.
    if (fs::exists(fs::symlink_status(folder / name, error))) return name;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string candidate = it->path().filename().string();
        // The order of a directory listing is not fixed, so the smallest match is taken to give
        // the same answer each time: of "Readme" and "README" it is "README".
        if (dos::sameNameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = std::move(candidate);
    }
    return best;
}

bool isDirectoryOnDisk(const fs::path& path) {
    std::error_code error;
    // Follows links, so a link to a folder counts as one; a path that cannot be examined does not.
    return fs::is_directory(fs::status(path, error));
}

// A parsed path walked on disk. `diskNames` holds the names found, in the
// case they have on disk (a missing last component keeps the given case).
struct Walk {
    DosDrives::Resolved resolved;
    std::vector<std::string> diskNames;
};

// A missing last name is not an error: `hostPath` is set and `exists` stays false, so a caller can
// tell where a new file would go. With no components the result is the drive's folder itself.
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
            // A missing folder on the way is an error, and so is a missing last name with a
            // separator after it, which can only mean a directory.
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
    // The target of a link decides here, so a dangling link that was found as an entry ends up as
    // not existing, without an error.
    resolved.exists = fs::exists(fs::status(host, error));
    resolved.isDirectory = isDirectoryOnDisk(host);
    // An existing file named with a trailing separator gets the error, but the fields set above
    // stay filled in.
    if (parsed.trailingSeparator && !resolved.isDirectory) resolved.error = PathError::PathNotFound;
    return result;
}

std::string driveVariable(const char* prefix, char drive) { return std::string(prefix) + drive; }

}  // namespace

// Mapping a drive again puts it back at its root, since the old directory may not exist in the new
// folder. Anything but a drive letter is ignored.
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

// The drive need not be mapped; paths on it then resolve to PathNotFound.
void DosDrives::setCurrentDrive(char drive) {
    if (isDriveLetter(drive)) currentDrive_ = upperLetter(drive);
}

std::string DosDrives::currentDirectory(char drive) const {
    auto found = currentDirectories_.find(upperLetter(drive));
    return found == currentDirectories_.end() ? "\\" : found->second;
}

// Changes the directory of the drive the path names and leaves the current drive alone. The names
// stored are those the walk found rather than those typed, which lets currentHostDirectory append
// them without searching the disk. On an error nothing changes.
PathError DosDrives::changeDirectory(const std::string& dosPath) {
    ParsedPath parsed = parse(dosPath, currentDrive_, currentDirectories_);
    Walk found = walk(parsed, folders_);
    if (found.resolved.error != PathError::None) return found.resolved.error;
    if (!found.resolved.isDirectory) return PathError::PathNotFound;
    currentDirectories_[parsed.drive] = dos::joinDirectory(found.diskNames);
    return PathError::None;
}

fs::path DosDrives::driveFolderOf(const fs::path& hostPath) const {
    // The longest folder that holds the path: a drive mapped inside
    // another's folder is the root of its own paths.
    const auto normal = [](const fs::path& path) {
        const fs::path plain = path.lexically_normal();
        // Drops a trailing separator, so "/a/b/" and "/a/b" compare alike, while a bare root is
        // kept.
        return plain.has_filename() || !plain.has_relative_path() ? plain : plain.parent_path();
    };
    fs::path best;
    const fs::path path = normal(hostPath);
    for (const auto& [letter, folder] : folders_) {
        const fs::path inside = path.lexically_relative(normal(folder));
        // An empty result means the two paths cannot be related, and a leading ".." that the path
        // lies outside the folder. The folder itself gives "." and counts as inside. The
        // comparison is textual and follows no links.
        if (inside.empty() || *inside.begin() == "..") continue;
        if (best.empty() || folder.native().size() > best.native().size()) best = folder;
    }
    return best;
}

DosDrives::Resolved DosDrives::resolve(const std::string& dosPath) const {
    return walk(parse(dosPath, currentDrive_, currentDirectories_), folders_).resolved;
}

// Unlike resolve, goes on past missing names and keeps their given spelling: if only "Games"
// exists in the drive's folder, "C:\GAMES\NEW\X" gives Games/NEW/X below it. A malformed path or
// an unmapped drive gives an empty path.
fs::path DosDrives::hostPathFor(const std::string& dosPath) const {
    const ParsedPath parsed = parse(dosPath, currentDrive_, currentDirectories_);
    if (parsed.error != PathError::None) return {};
    auto folder = folders_.find(parsed.drive);
    if (folder == folders_.end()) return {};
    fs::path host = folder->second;
    bool onDisk = isDirectoryOnDisk(host);
    for (const std::string& name : parsed.components) {
        std::optional<std::string> entry = onDisk ? findEntry(host, name) : std::nullopt;
        host /= entry ? *entry : name;
        // Once a name is missing or is not a folder, nothing below it is looked up on disk.
        onDisk = entry && isDirectoryOnDisk(host);
    }
    return host;
}

fs::path DosDrives::currentHostDirectory() const {
    fs::path host = hostFolder(currentDrive_);
    for (const std::string& name : dos::splitDirectory(currentDirectory(currentDrive_))) host /= name;
    return host;
}

// Writes a folder and a directory for each mapped drive, under names ending in its letter, in the
// form importFrom reads back.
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
        // Must come before the directory is restored: mapping resets it to the root, and
        // changeDirectory needs the folder to check against.
        drives.mapDrive(drive, folder);
        // A directory that no longer exists leaves the drive at its root.
        const char* directory = getVariable(driveVariable("TESSARIN_CWD_", drive).c_str());
        // The drive prefix makes the change apply to this drive whatever the current one is: 'C'
        // with "\GAMES" becomes "C:\GAMES".
        if (directory && *directory) drives.changeDirectory(std::string(1, drive) + ":" + directory);
    }
    const char* current = getVariable("TESSARIN_CURRENT_DRIVE");
    // Only a value of exactly one drive letter is taken; otherwise the default current drive
    // stays.
    if (current && isDriveLetter(current[0]) && current[1] == '\0') drives.setCurrentDrive(current[0]);
    return drives;
}

}  // namespace platform
