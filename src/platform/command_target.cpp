/*
 * Sorts a command's first word into a target by tests in a fixed order, where the first match
 * decides and later ones are not reached. Built-in names have a separate test that the sorting
 * does not consult, so "copy" is treated there like any other word. No program is started here.
 */
#include "platform/command_target.h"

#include <cctype>

#include "host/system/host_programs.h"
#include "platform/command_lookup.h"
#include "platform/helper_markers.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string lowerCase(std::string text) {
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

CommandTarget helperTarget(const fs::path& file, const std::string& helper, const fs::path& helperFolder) {
    return {TargetKind::Helper, file, helperProgram(helperFolder, helper), helper};
}

}  // namespace

CommandTarget findCommandTarget(const DosDrives& drives, const std::string& word, const std::string& pathValue,
                                const fs::path& helperFolder, DriveTrust trust) {
    // Comes before the lookup, so the target's file stays empty here.
    if (trust == DriveTrust::Foreign)
        if (const std::string helper = helperOfName(word); !helper.empty()) return helperTarget({}, helper, helperFolder);
    const std::optional<fs::path> found = findCommandProgram(drives, word, pathValue);
    if (!found) return {};
    if (lowerCase(found->extension().string()) == ".bat") return {TargetKind::Batch, *found, {}, {}};
    if (const std::string helper = helperMarkerName(*found); !helper.empty())
        return helperTarget(*found, helper, helperFolder);
    // Both marker tests must precede the file kind test, which would otherwise make a marker a
    // program to run.
    if (const std::string helper = markerContentName(*found); !helper.empty())
        return {TargetKind::MisplacedMarker, *found, {}, helper};
    if (host::hostFileKind(*found) == host::HostFileKind::Other) return {TargetKind::DosProgram, *found, *found, {}};
    return {TargetKind::HostProgram, *found, *found, {}};
}

bool isBuiltinCommand(const std::string& word) {
    const std::string name = lowerCase(word);
    if (name.size() == 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return true;
    // "cd.." and "cd\games" need no blank; "cdplay" is no built-in.
    if (name.size() > 2 && name.starts_with("cd") && (name[2] == '.' || name[2] == '\\')) return true;
    for (const char* builtin : {"copy", "echo", "echo.", "type", "cd", "chdir", "ver"})
        if (name == builtin) return true;
    return false;
}

}  // namespace platform
