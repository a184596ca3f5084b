#pragma once
// The user's own drive C:, kept under the XDG data folder, so that what the
// user changes on it survives rebuilds and upgrades; and the copy that makes
// a drive from the demo drive.
#include <filesystem>
#include <string>

namespace app {

// $XDG_DATA_HOME/tessarin/drive-c; an unset, empty or relative
// XDG_DATA_HOME stands for $HOME/.local/share. Empty when HOME is not set
// either. The arguments are the two variables' values (null when unset).
std::filesystem::path userDriveFolder(const char* xdgDataHome, const char* home);

// Copies the drive in `seed` to `target`, which must be missing or an empty
// folder (missing parents are made). The copy is the user's to change:
// every file is readable and writable by its owner whatever the seed's mode
// (an installed demo drive is read-only), and executables stay executable.
// It is made beside the target and moved into place when complete, so an
// interrupted copy leaves no half drive. Returns an error message, empty
// on success.
std::string makeDrive(const std::filesystem::path& seed, const std::filesystem::path& target);

}  // namespace app
