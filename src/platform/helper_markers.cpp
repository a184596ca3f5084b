/*
 * Recognises marker files by their first line and finds the installed program for a helper's name.
 * helperMarkerName() accepts any well-formed name; the limit to known helpers is in
 * helperProgram(), so a name read from a marker must pass through it before anything is run.
 */
#include "platform/helper_markers.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "host/common/file_bytes.h"

namespace platform {

namespace {

constexpr const char* kMagic = "TESSARIN HELPER ";
// A marker's first line is short; a longer one is some other file's.
constexpr std::size_t kLongestFirstLine = 64;

bool isNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

}  // namespace

std::string helperMarkerName(const std::filesystem::path& hostPath) {
    const std::string text = host::readFileBytes(hostPath, kLongestFirstLine).value_or(std::string());
    const std::size_t magicLength = std::strlen(kMagic);
    if (text.compare(0, magicLength, kMagic) != 0) return {};
    // For "TESSARIN HELPER pc1" and CR LF, the magic is 16 bytes, end stops at 19, and the CR and
    // LF at 19 and 20 confirm "pc1". A name still running at byte 64 is refused, as it may go on
    // past what was read.
    std::size_t end = magicLength;
    while (end < text.size() && isNameCharacter(text[end])) ++end;
    // The name ends the line (CR LF or LF) or the file.
    const bool lineEnds = end == text.size() ? text.size() < kLongestFirstLine
                                             : text[end] == '\n' || (text[end] == '\r' && end + 1 < text.size() &&
                                                                     text[end + 1] == '\n');
    if (end == magicLength || !lineEnds) return {};
    return text.substr(magicLength, end - magicLength);
}

std::filesystem::path helperProgram(const std::filesystem::path& helperFolder, const std::string& name) {
    const bool known = std::any_of(kHelperNames.begin(), kHelperNames.end(),
                                   [&](const char* helper) { return name == helper; });
    if (!known || helperFolder.empty()) return {};
    namespace fs = std::filesystem;
    const fs::path program = helperFolder / name;
    std::error_code error;
    const fs::file_status status = fs::status(program, error);
    constexpr fs::perms kExecutable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // status() follows links, so a link to an executable regular file qualifies; one of the three
    // execute bits is enough.
    if (error || !fs::is_regular_file(status) || (status.permissions() & kExecutable) == fs::perms::none) return {};
    return program;
}

}  // namespace platform
