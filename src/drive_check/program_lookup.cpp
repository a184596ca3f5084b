// The command interpreter's way from a command line to its program: a
// built-in command, a DOS path (also with .COM, .EXE, .BAT), a bare name in
// the current directory, then on the host PATH (also in lower case).
#include <array>
#include <cctype>

#include "dos/split_words.h"
#include "drive_check/checks.h"
#include "host/system/host_programs.h"

namespace drive_check {

namespace {

constexpr std::array<const char*, 8> kBuiltIns = {"copy", "echo", "echo.", "type", "cd", "chdir", "ver", "cd.."};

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
    if (name.size() > 2 && name.starts_with("cd") && (name[2] == '.' || name[2] == '\\')) return true;
    for (const char* builtIn : kBuiltIns)
        if (name == builtIn) return true;
    return false;
}

}  // namespace

FoundProgram findProgram(const platform::DosDrives& drives, const std::string& commandLine, const std::string& path) {
    const std::vector<dos::Word> words = dos::splitWords(commandLine);
    FoundProgram program;
    if (words.empty() || isBuiltIn(words[0].text)) {
        program.found = program.builtIn = true;
        return program;
    }
    const std::string& name = words[0].text;
    const std::size_t lastSeparator = name.find_last_of("\\/:");
    const std::string lastComponent = lastSeparator == std::string::npos ? name : name.substr(lastSeparator + 1);
    std::vector<std::string> candidates{name};
    if (lastComponent.find('.') == std::string::npos)
        for (const char* extension : {".COM", ".EXE", ".BAT"}) candidates.push_back(name + extension);
    for (const std::string& candidate : candidates) {
        const platform::DosDrives::Resolved resolved = drives.resolve(candidate);
        if (resolved.error == platform::PathError::None && resolved.exists && !resolved.isDirectory) {
            program.found = true;
            program.hostPath = resolved.hostPath;
            return program;
        }
    }
    if (startsWithDrive(name) || name.find_first_of("\\/") != std::string::npos) return program;
    for (const std::string& hostName : {name, lowerCase(name)}) {
        program.hostPath = host::findOnPath(hostName, path);
        if (!program.hostPath.empty()) {
            program.found = true;
            return program;
        }
    }
    return program;
}

}  // namespace drive_check
