#pragma once
// The drives the user has said are their own, kept in the user's state
// folder: one small file per drive, named by the drive folder's identity
// (device, inode and, where the file system keeps one, birth time). A copy
// of the drive elsewhere has another identity, and so has a new folder
// that reuses a removed one's inode; a drive that is moved or renamed keeps
// its own.
#include <filesystem>
#include <functional>
#include <string>

namespace host {

// $XDG_STATE_HOME/tessarin/trusted-drives; an unset, empty or relative
// XDG_STATE_HOME stands for $HOME/.local/state. Empty when HOME is not set
// either. `getVariable` reads the environment (std::getenv).
std::filesystem::path trustedDrivesFolder(const std::function<const char*(const char*)>& getVariable);

// The folder's identity as a file name ("<device>-<inode>-<birth>"); empty
// when the folder cannot be examined.
std::string folderIdentity(const std::filesystem::path& folder);

// Whether `store` holds the drive folder's entry.
bool isTrustedDrive(const std::filesystem::path& store, const std::filesystem::path& drive);

// Records the drive folder in `store` (made when missing). The entry is
// written whole through a replaced file, so runs that record drives at the
// same time keep each other's. Returns an error message, empty when the
// drive is recorded.
std::string trustDrive(const std::filesystem::path& store, const std::filesystem::path& drive);

}  // namespace host
