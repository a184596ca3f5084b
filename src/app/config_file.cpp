#include "app/config_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/common/file_bytes.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A config file is a few dozen short lines; one far larger is no config.
constexpr std::size_t kLargestConfigBytes = 64 * 1024;

std::string trimmed(const std::string& text) {
    // Counting the carriage return as a blank lets files with CR LF line ends work.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A byte that text typed in an editor does not hold (a NUL, an escape):
// a name or value would end there for the system calls it reaches.
bool holdsControlByte(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

// Why `line` (trimmed, no comment) is a bad line; empty when it is good.
std::string whyBad(const std::string& line, CommandLine& defaults) {
    if (holdsControlByte(line)) return "a control character in the line";
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return "not name = value";
    const std::string name = trimmed(line.substr(0, equals));
    if (name.empty()) return "not name = value";
    return applyConfigSetting(name, trimmed(line.substr(equals + 1)), defaults);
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
    const host::PlainFileBytes read = host::readPlainFile(file, kLargestConfigBytes);
    if (read.refusal == host::FileRefusal::Missing && !mustExist) return defaults;
    if (read.refusal == host::FileRefusal::NotPlainFile || read.refusal == host::FileRefusal::TooLarge) {
        defaults.error = "the config file " + file.string() + " " +
                         host::refusalText(read, kLargestConfigBytes, "a config file");
        return defaults;
    }
    if (read.refusal != host::FileRefusal::None) {
        defaults.error = "cannot read the config file " + file.string();
        return defaults;
    }
    const std::vector<std::string> lines = host::textLines(read.bytes);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string line = trimmed(lines[index]);
        if (line.empty() || line[0] == '#') continue;
        // Every bad line is named, so that one look at the file mends them all.
        if (const std::string why = whyBad(line, defaults.line); !why.empty()) {
            if (!defaults.error.empty()) defaults.error += '\n';
            defaults.error += file.string() + ", line " + std::to_string(index + 1) + ": " + why;
        }
    }
    return defaults;
}

}  // namespace app
