#pragma once
// The screenshot key of the window (window_keys.h) saves the screen as a PNG file, as the headless
// screenshot does, in the user's picture folder and named by date and time.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "machine/frame.h"

namespace host {

// XDG_PICTURES_DIR from the environment, else from the user's
// ~/.config/user-dirs.dirs (or $XDG_CONFIG_HOME/user-dirs.dirs), else
// ~/Pictures. `getVariable` reads the environment (null when unset); empty
// when HOME is not set either.
std::filesystem::path picturesFolder(const std::function<const char*(const char*)>& getVariable);

// "tessarin-2024-05-01-134507.png" in `folder`, with "-2", "-3" ... before
// the extension when that name is taken.
std::filesystem::path screenshotFile(const std::filesystem::path& folder, std::time_t at);

// Saves the frame (the folder is made when missing); a HostFailure saying
// why it could not.
void saveScreenshot(const machine::Frame& frame, const std::filesystem::path& file);

}  // namespace host
