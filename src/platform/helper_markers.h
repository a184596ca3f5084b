#pragma once
// A drive's helper programs (the command interpreter behind \COMMAND.COM,
// pc1, pc2, the speaker player pc in HomeDir) are small marker files, not
// copies of the programs: "TESSARIN HELPER pc1" and CR LF on the first line.
// Whoever runs a marker runs the installed helper of that name instead, so a
// drive made before an upgrade runs the upgraded helpers after it. A file
// that is no marker (a program the user put there) is run as it is.
//
// Only the names below are helpers, and a marker names nothing but one of
// them: a file on a drive cannot make the shell run any other host program.
// A marker counts only at its helper's own name (pc1 as "pc1" or "PC1.COM",
// the interpreter as "COMMAND.COM"): a file "pc" holding the marker of pc1
// is no marker, so the speaker player's place cannot switch the computer off.
#include <array>
#include <filesystem>
#include <string>

namespace platform {

inline constexpr std::array<const char*, 4> kHelperNames = {"tessarin-command", "pc", "pc1", "pc2"};

// The variable that tells the command interpreter where the helpers are;
// the shell sets it for every program it runs.
inline constexpr const char* kHelperFolderVariable = "TESSARIN_HELPERS";

// The name a marker file gives (whether a helper's or not), or empty when
// the file is no marker or the name is not the file's own.
std::string helperMarkerName(const std::filesystem::path& hostPath);
// The name a marker file gives, whatever the file is named; empty when it
// is no marker.
std::string markerContentName(const std::filesystem::path& hostPath);

// The helper a command's first word names by its name alone (the last
// component without its extension, in any case: "C:\TESSARIN\PC" is pc,
// "COMMAND" the interpreter), or empty.
std::string helperOfName(const std::string& word);

// The installed helper `name` in `helperFolder`: empty when the name is no
// helper's or the folder has no executable file of that name.
std::filesystem::path helperProgram(const std::filesystem::path& helperFolder, const std::string& name);

}  // namespace platform
