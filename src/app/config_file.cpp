/*
 * Finds the user's config file and turns its lines into defaults for the command line. Each
 * setting goes through applyConfigSetting, and the first bad line ends the reading with its number
 * in the error.
 */
#include "app/config_file.h"

#include <fstream>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

std::string trimmed(const std::string& text) {
    // Counting the carriage return as a blank lets files with CR LF line ends work.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

fs::path defaultConfigFile(const std::function<const char*(const char*)>& getVariable) {
    // A relative or empty XDG_CONFIG_HOME is treated as unset.
    if (const char* config = getVariable("XDG_CONFIG_HOME"); config && fs::path(config).is_absolute())
        return fs::path(config) / "tessarin" / "tessarin.conf";
    const char* home = getVariable("HOME");
    if (!home || !*home) return {};
    return fs::path(home) / ".config" / "tessarin" / "tessarin.conf";
}

ConfigDefaults readConfigFile(const fs::path& file, bool mustExist) {
    ConfigDefaults defaults;
    std::error_code error;
    if (!mustExist && !fs::exists(file, error)) return defaults;
    std::ifstream in(file);
    // A folder can open as a stream without an error and would then pass for an empty file.
    if (!in || fs::is_directory(file, error)) {
        defaults.error = "cannot read the config file " + file.string();
        return defaults;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string line = trimmed(text);
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits, so "drive = C=/dos" gives the value "C=/dos".
        const std::size_t equals = line.find('=');
        std::string why;
        if (equals == std::string::npos) {
            why = "not name = value";
        } else {
            const std::string name = trimmed(line.substr(0, equals));
            why = name.empty() ? "not name = value"
                               : applyConfigSetting(name, trimmed(line.substr(equals + 1)), defaults.line);
        }
        if (!why.empty()) {
            defaults.error = file.string() + ", line " + std::to_string(number) + ": " + why;
            return defaults;
        }
    }
    return defaults;
}

}  // namespace app
