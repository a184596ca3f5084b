// Operations on folders by name: whether one exists, and whether its files
// can be changed.
#include <string>

#include "host/system/host_files.h"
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
    return host::writeAccessError(found.hostPath) == 0;
}
