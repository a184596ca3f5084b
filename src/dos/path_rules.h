#pragma once
// The rules of a DOS path, without a disk: how a path comes apart into a
// drive and names, which characters a name refuses, how letters compare,
// and how "." and ".." move through a directory. Finding the names on disk
// is the platform's drive table.
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Letters fold in ASCII only, as on DOS; every other byte stays itself.
char upperLetter(char c);
char lowerLetter(char c);
bool isDriveLetter(char c);
// Backslash and slash both separate.
bool isSeparator(char c);
// Control characters and the characters DOS keeps for wildcards,
// redirection and drive letters never appear in a name.
bool isRefusedInName(char c);
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// A DOS path as written: "C:\TESSARIN\..\x.txt" is drive 'C', from the
// root, names {"TESSARIN", "..", "x.txt"}.
struct PathParts {
    bool wellFormed = false;  // false for an empty path, a bad drive or a refused character
    char drive = 0;           // the upper-case letter, 0 when the path names none
    bool fromRoot = false;    // a separator follows the drive (or starts the path)
    std::vector<std::string> names;  // empty names (doubled separators) are dropped
    bool trailingSeparator = false;
};
PathParts splitPath(std::string_view dosPath);

// The names of a directory such as "\TESSARIN\DESKTOP", and back again
// ("\" for the root).
std::vector<std::string> splitDirectory(std::string_view directory);
std::string joinDirectory(const std::vector<std::string>& names);

// `names` walked from the directory `from`: "." stays, ".." goes up one,
// and ".." at the root stays at the root, so no path leaves its drive.
std::vector<std::string> walkNames(std::vector<std::string> from, const std::vector<std::string>& names);

}  // namespace dos
