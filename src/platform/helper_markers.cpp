/*
 * Reads the name held on a marker file's first line, and turns a helper's name into the path of an
 * installed program. markerContentName parses the file, and helperMarkerName adds the check of
 * that name against the file's own through helperOfName. helperProgram looks a name up in the
 * folder it is given. Nothing is kept between calls, and a failed check answers with an empty
 * string or path.
 */
#include "platform/helper_markers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

#include "host/common/file_bytes.h"

namespace platform {

namespace {

constexpr const char* kMagic = "TESSARIN HELPER ";
// A marker's first line is short; a longer one is some other file's.
constexpr std::size_t kLongestFirstLine = 64;

bool isNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool isHelperName(const std::string& name) {
    return std::any_of(kHelperNames.begin(), kHelperNames.end(), [&](const char* helper) { return name == helper; });
}

// A DOS name's last component without its extension, in lower case.
std::string lowerStem(const std::string& name) {
    const std::size_t cut = name.find_last_of("\\/:");
    std::string stem = cut == std::string::npos ? name : name.substr(cut + 1);
    // The cut is at the first dot: "C:\X\PC1.COM" gives "PC1" here and "pc1" after the loop.
    stem = stem.substr(0, stem.find('.'));
    for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return stem;
}

}  // namespace

std::string markerContentName(const std::filesystem::path& hostPath) {
    // A file that cannot be read counts as empty text, which fails the prefix test below.
    const std::string text = host::readFileBytes(hostPath, kLongestFirstLine).value_or(std::string());
    const std::size_t magicLength = std::strlen(kMagic);
    if (text.compare(0, magicLength, kMagic) != 0) return {};
    std::size_t end = magicLength;
    while (end < text.size() && isNameCharacter(text[end])) ++end;
    // The name ends the line (CR LF or LF) or the file.
    const bool lineEnds = end == text.size() ? text.size() < kLongestFirstLine
                                             : text[end] == '\n' || (text[end] == '\r' && end + 1 < text.size() &&
                                                                     text[end + 1] == '\n');
    // For "TESSARIN HELPER pc1" and CR LF, magicLength is 16 and end is 19, so "pc1" is returned.
    // A name running to the end of a full 64-byte read is refused, since its line may go on.
    if (end == magicLength || !lineEnds) return {};
    return text.substr(magicLength, end - magicLength);
}

std::string helperMarkerName(const std::filesystem::path& hostPath) {
    const std::string name = markerContentName(hostPath);
    // A helper's marker counts only at that helper's name.
    if (isHelperName(name) && helperOfName(hostPath.filename().string()) != name) return {};
    return name;
}

std::string helperOfName(const std::string& word) {
    const std::string stem = lowerStem(word);
    if (stem == "command") return "tessarin-command";
    return isHelperName(stem) ? stem : std::string();
}

std::filesystem::path helperProgram(const std::filesystem::path& helperFolder, const std::string& name) {
    // Tested before the join, so a name with separators or an absolute path cannot lead out of
    // helperFolder.
    if (!isHelperName(name) || helperFolder.empty()) return {};
    namespace fs = std::filesystem;
    const fs::path program = helperFolder / name;
    std::error_code error;
    const fs::file_status status = fs::status(program, error);
    constexpr fs::perms kExecutable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if (error || !fs::is_regular_file(status) || (status.permissions() & kExecutable) == fs::perms::none) return {};
    return program;
}

}  // namespace platform
