#pragma once
// The user's own defaults for the long options: a text file of lines
// "name = value" (blanks around both are ignored), '#' at the start of a
// comment line. $XDG_CONFIG_HOME/tessarin/tessarin.conf by default.
#include <filesystem>
#include <functional>
#include <string>

#include "app/command_line.h"

namespace app {

// $XDG_CONFIG_HOME/tessarin/tessarin.conf, else ~/.config/tessarin/tessarin.conf;
// empty when HOME is not set either. `getVariable` reads the environment.
std::filesystem::path defaultConfigFile(const std::function<const char*(const char*)>& getVariable);

struct ConfigDefaults {
    CommandLine line;   // the defaults, for parseCommandLine
    // "FILE, line N: why" for each bad line, one a line (joined by '\n');
    // empty when the file was good
    std::string error;
};

// Reads `file` into defaults. A missing file gives none when `mustExist` is
// false (the user's own file is optional; one named by --config is not).
ConfigDefaults readConfigFile(const std::filesystem::path& file, bool mustExist);

}  // namespace app
