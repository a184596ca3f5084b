#include "power_command.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <iostream>
#include <string>
#include <vector>

#include "dos/program_folder.h"
#include "host/common/file_bytes.h"
#include "dos/split_words.h"
#include "platform/command_target.h"

namespace power {

namespace {

namespace fs = std::filesystem;

std::string trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// More than any list of settings takes.
constexpr std::size_t kLargestSettings = 64 * 1024;

// The value of `key` in the file (the last one if it appears twice); lines
// starting with ';' or '#' are comments. A file that is there but cannot be
// read as settings (no plain file, too large) is said, and holds none.
std::string configuredValue(const fs::path& file, const std::string& key, const std::string& name) {
    const host::PlainFileBytes read = host::readPlainFile(file, kLargestSettings);
    if (read.refusal != host::FileRefusal::None && read.refusal != host::FileRefusal::Missing)
        std::cout << name << ": " << file.string() << " " << host::refusalText(read, kLargestSettings, "power.ini")
                  << std::endl;
    std::istringstream in(read.bytes);
    std::string value;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (lowerCase(trimmed(line.substr(0, equals))) == key) value = trimmed(line.substr(equals + 1));
    }
    return value;
}

}  // namespace

fs::path powerSettingsFile(const char* startedAs) {
    // On a drive that is not the user's own the shell names the user's own
    // file (set, even if empty, when there is none): the drive's is not read.
    if (const char* users = std::getenv(platform::kPowerSettingsVariable)) return *users ? fs::path(users) : fs::path("power.ini");
    // Beside the file it was started as: a drive's pc1 is a marker that the
    // command interpreter runs the installed program for.
    const std::string started = startedAs ? startedAs : "";
    const fs::path folder = started.find('/') != std::string::npos ? fs::path(started).parent_path() : dos::programFolder();
    return folder.empty() ? fs::path("power.ini") : folder / "power.ini";
}

int runPowerAction(PowerAction action, const char* startedAs) {
    const bool off = action == PowerAction::SwitchOff;
    const std::string name = off ? "pc1" : "pc2";
    const std::string key = off ? "off" : "restart";

    const fs::path settings = powerSettingsFile(startedAs);
    std::vector<std::string> words;
    if (settings.is_absolute())
        for (dos::Word& word : dos::splitWords(configuredValue(settings, key, name))) words.push_back(std::move(word.text));
    if (words.empty()) {
        // The shell says this line on its terminal and in its window's title
        // too, and keeps the window until it was read.
        std::cout << name << ": " << (off ? "switching off" : "restarting") << " is not configured: put a line "
                  << key << "=COMMAND (for example " << key << "=systemctl " << (off ? "poweroff" : "reboot")
                  << ") into " << settings.string() << std::endl;
        return kNotConfiguredStatus;
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::cout.flush();
    execvp(argv[0], argv.data());
    std::cout << name << ": cannot run " << words[0] << ": " << std::strerror(errno) << std::endl;
    return 1;
}

}  // namespace power
