// Operations on folders by name: whether one exists, and whether its files
// can be changed.
#include <unistd.h>

#include <string>

#include "platform/dos_paths.h"
#include "platform/runtime.h"

using platform::DosDrives;

bool FolderExists(const std::string& name, Where where) {
    platform::enterOperation(where);
    if (name.empty()) return false;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(name);
    return found.error == platform::PathError::None && found.exists && found.isDirectory;
}

bool FolderWritable(const std::string& name, Where where) {
    if (!FolderExists(name, where)) return false;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(name);
    // A read-only drive answers EROFS, a folder the host protects EACCES.
    return ::access(found.hostPath.c_str(), W_OK) == 0;
}
