// The command interpreter's way from a command line to its program: a
// built-in command, else the interpreter's own lookup of the program.
#include <array>
#include <cctype>

#include "dos/split_words.h"
#include "drive_check/checks.h"
#include "host/system/host_programs.h"
#include "platform/command_lookup.h"

namespace drive_check {

namespace {

// Entries must be lower case, because isBuiltIn lowers the word before it compares.
constexpr std::array<const char*, 8> kBuiltIns = {"copy", "echo", "echo.", "type", "cd", "chdir", "ver", "cd.."};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool startsWithDrive(const std::string& text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

bool isBuiltIn(const std::string& word) {
    const std::string name = lowerCase(word);
    if (name.size() == 2 && startsWithDrive(name)) return true;  // a change of drive
    // Catches a directory written against the command, such as "cd\games" or "cd..\x", while
    // "cdplay" is still looked up as a program.
    if (name.size() > 2 && name.starts_with("cd") && (name[2] == '.' || name[2] == '\\')) return true;
    for (const char* builtIn : kBuiltIns)
        if (name == builtIn) return true;
    return false;
}

}  // namespace

// Only the first word decides; arguments are not examined. A line without words counts as a
// built-in that was found. hostPath is filled only for a program file, so callers must test
// builtIn before relying on it.
FoundProgram findProgram(const platform::DosDrives& drives, const std::string& commandLine, const std::string& path) {
    const std::vector<dos::Word> words = dos::splitWords(commandLine);
    FoundProgram program;
    if (words.empty() || isBuiltIn(words[0].text)) {
        program.found = program.builtIn = true;
        return program;
    }
    const std::optional<std::filesystem::path> found = platform::findCommandProgram(drives, words[0].text, path);
    program.found = found.has_value();
    if (found) program.hostPath = *found;
    return program;
}

}  // namespace drive_check
