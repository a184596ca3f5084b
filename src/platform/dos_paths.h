#pragma once
// DOS drives mapped to host folders. A DOS path is resolved component by
// component, case-insensitively against what exists (an exact match wins);
// "." and ".." are resolved lexically and ".." at a drive's root stays there,
// so no DOS path reaches outside its drive's folder. Each drive has its own
// current directory; there is one current drive.
//
// The drive table on the host file system, shared by the platform and the
// command interpreter; the rules of a path as written are dos/path_rules.h.
// It raises nothing itself.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace platform {

enum class PathError {
    None,
    PathNotFound,  // an unmapped drive, or a directory on the way is missing
    BadFileName,   // a malformed name (empty, characters DOS refuses)
};

class DosDrives {
public:
    // Letters are taken in either case and kept in upper case.
    void mapDrive(char drive, const std::filesystem::path& hostFolder);
    bool isMapped(char drive) const;
    std::filesystem::path hostFolder(char drive) const;

    char currentDrive() const { return currentDrive_; }
    void setCurrentDrive(char drive);
    // "\" or "\TESSARIN\DESKTOP": the current directory of a drive, as
    // resolved against the folder (the case found on disk).
    std::string currentDirectory(char drive) const;

    // Makes the directory current on its own drive; the current drive stays.
    PathError changeDirectory(const std::string& dosPath);

    struct Resolved {
        PathError error = PathError::None;
        std::filesystem::path hostPath;  // meaningful when error is None
        bool exists = false;             // the last component exists
        bool isDirectory = false;
    };
    // Every directory on the way must exist; the last component need not
    // (a file about to be created keeps the case it was given).
    Resolved resolve(const std::string& dosPath) const;

    // Where a DOS path lies on the host, for messages: the directories that
    // exist as found on disk, the rest as written. Empty for a malformed path
    // or one on an unmapped drive.
    std::filesystem::path hostPathFor(const std::string& dosPath) const;

    // The folder of the drive that `hostPath` (as resolve gives it) lies
    // in: the root below which every write to it must stay. Empty for a
    // path on no drive.
    std::filesystem::path driveFolderOf(const std::filesystem::path& hostPath) const;

    // The host folder of the current directory of the current drive.
    std::filesystem::path currentHostDirectory() const;

    // Hand the mapping to a child process and take it back there:
    // TESSARIN_DRIVE_C=/host/folder, TESSARIN_CWD_C=\TESSARIN,
    // TESSARIN_CURRENT_DRIVE=C.
    void exportTo(std::map<std::string, std::string>& environment) const;
    static DosDrives importFrom(const std::function<const char*(const char*)>& getVariable);

private:
    std::map<char, std::filesystem::path> folders_;
    std::map<char, std::string> currentDirectories_;
    char currentDrive_ = 'C';
};

}  // namespace platform
