/*
 * Turns a typed command name into the host file to run, trying the DOS drives first and the host
 * PATH only for bare names. The first match wins, so the order of the candidates decides which
 * program runs.
 */
#include "platform/command_lookup.h"

#include <cctype>

#include "platform/dos_paths.h"
#include "platform/helper_markers.h"
#include "host/system/host_programs.h"

namespace platform {

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool startsWithDrive(const std::string& text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

}  // namespace

std::optional<std::filesystem::path> findCommandProgram(const DosDrives& drives, const std::string& name,
                                                        const std::string& pathValue) {
    const bool isDosPath = startsWithDrive(name) || name.find_first_of("\\/") != std::string::npos;
    // The colon counts as a cut too, so C:EDIT has the last component EDIT. Looking for the dot
    // only there keeps one in a folder name, as in A.B\RUN, from passing for an extension.
    const std::size_t cut = name.find_last_of("\\/:");
    const std::string lastComponent = cut == std::string::npos ? name : name.substr(cut + 1);
    std::vector<std::string> candidates{name};
    if (lastComponent.find('.') == std::string::npos)
        for (const char* extension : {".COM", ".EXE", ".BAT"}) candidates.push_back(name + extension);
    for (const std::string& candidate : candidates) {
        // A directory of the same name is passed over, and the next candidate is tried.
        const DosDrives::Resolved resolved = drives.resolve(candidate);
        if (resolved.error == PathError::None && resolved.exists && !resolved.isDirectory) return resolved.hostPath;
    }
    if (isDosPath) return std::nullopt;
    // Host programs are named in lower case; DOS users often type upper case.
    // A helper's marker is a program at its own name, executable or not.
    const auto isMarker = [](const std::filesystem::path& file) {
        const std::string helper = helperMarkerName(file);
        return !helper.empty() && helper == helperOfName(file.filename().string());
    };
    // The spelling as typed goes first, so a host program with capitals in its name can still be
    // reached.
    for (const std::string& hostName : {name, lowerCase(name)}) {
        std::filesystem::path onPath = host::findOnPath(hostName, pathValue, isMarker);
        if (!onPath.empty()) return onPath;
    }
    return std::nullopt;
}

}  // namespace platform
