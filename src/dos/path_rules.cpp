/*
 * Breaks DOS paths into drive and names, and rebuilds them, working on text alone. splitPath takes
 * off the drive and notes the outer separators, then leaves the rest to splitDirectory and tests
 * each name it returns. "." and ".." pass through the splitting as ordinary names; walkNames gives
 * them their meaning.
 */
#include "dos/path_rules.h"

#include <algorithm>

namespace dos {

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isDriveLetter(char c) { return upperLetter(c) >= 'A' && upperLetter(c) <= 'Z'; }
bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isRefusedInName(char c) {
    // As a signed char, a byte from 128 up would be negative and count as a control character.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
    return std::string_view("<>|\"*?:").find(c) != std::string_view::npos;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerLetter(a[i]) != lowerLetter(b[i])) return false;
    return true;
}

PathParts splitPath(std::string_view dosPath) {
    PathParts parts;
    if (dosPath.empty()) return parts;
    std::string_view rest = dosPath;
    if (rest.size() >= 2 && rest[1] == ':') {
        // With a colon in second place, "1:\x" is malformed, not a relative path.
        if (!isDriveLetter(rest[0])) return parts;
        parts.drive = upperLetter(rest[0]);
        rest.remove_prefix(2);
    }
    parts.fromRoot = !rest.empty() && isSeparator(rest.front());
    parts.trailingSeparator = !rest.empty() && isSeparator(rest.back());
    for (std::string& name : splitDirectory(rest)) {
        if (std::any_of(name.begin(), name.end(), isRefusedInName)) {
            // A refused character drops the names, but drive and the separator flags stay set, so
            // callers must look at wellFormed first.
            parts.names.clear();
            return parts;
        }
        parts.names.push_back(std::move(name));
    }
    parts.wellFormed = true;
    return parts;
}

std::vector<std::string> splitDirectory(std::string_view directory) {
    std::vector<std::string> names;
    std::string name;
    for (char c : directory) {
        if (isSeparator(c)) {
            if (!name.empty()) names.push_back(std::move(name));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // name.
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty()) names.push_back(std::move(name));
    return names;
}

std::string joinDirectory(const std::vector<std::string>& names) {
    // The loop would give an empty string for the root.
    if (names.empty()) return "\\";
    std::string directory;
    for (const std::string& name : names) directory += "\\" + name;
    return directory;
}

std::vector<std::string> walkNames(std::vector<std::string> from, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name == ".") continue;
        if (name == "..") {
            if (!from.empty()) from.pop_back();
            continue;
        }
        from.push_back(name);
    }
    return from;
}

}  // namespace dos
