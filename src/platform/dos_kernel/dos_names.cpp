/*
 * Turns file names into the 11-byte, blank-padded, upper-case form and compares them in it, so
 * that a wildcard test is a plain byte-by-byte match. Names found on the host pass through
 * `fitsEightDotThree` and then `paddedName`; text from a program goes through `parseFcbName`,
 * which takes the name and the extension with `takeField`. `paddedPattern` is that same parse with
 * no flags and every drive accepted. No state is kept between calls.
 */
#include "platform/dos_kernel/dos_names.h"

#include <cstring>

#include "dos/path_rules.h"

namespace platform::dos_kernel {

namespace {

// `strchr` also finds the string's own terminating zero, so a zero character has to be ruled out
// separately.
bool isFcbSeparator(char c) { return std::strchr(":.;,=+ \t", c) != nullptr && c != '\0'; }
// The comparison is unsigned so that characters from 80h up count as part of a name and not as
// control characters.
bool isFcbTerminator(char c) {
    return static_cast<unsigned char>(c) < 0x21 || std::strchr(".\"/\\[]:|<>+=;,", c) != nullptr;
}

// Up to `width` characters into `field`, '*' filling the rest with '?'.
std::size_t takeField(std::string_view text, std::size_t at, std::size_t width, std::string& field, bool& wild) {
    std::size_t put = 0;
    while (at < text.size() && !isFcbTerminator(text[at])) {
        const char c = text[at++];
        if (c == '*') {
            while (put < width) field[put++] = '?';
            wild = true;
            continue;
        }
        if (c == '?') wild = true;
        // Characters beyond the width are consumed too, so the caller finds `at` on the terminator
        // and not in the middle of a long name.
        if (put < width) field[put++] = dos::upperLetter(c);
    }
    return at;
}

}  // namespace

bool fitsEightDotThree(std::string_view name) {
    if (name == "." || name == "..") return true;
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    // An empty base refuses names such as ".profile", while "NAME." passes with an empty
    // extension.
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (extension.find('.') != std::string_view::npos) return false;
    for (const char c : name)
        if (c != '.' && (dos::isRefusedInName(c) || c == ' ' || c == '/' || c == '\\')) return false;
    return true;
}

std::string paddedName(std::string_view name) {
    std::string padded(11, ' ');
    // The dots are copied as they are; the split below would take the first one as the start of an
    // extension and leave a blank name.
    if (name == "." || name == "..") {
        padded.replace(0, name.size(), name);
        return padded;
    }
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    for (std::size_t i = 0; i < base.size() && i < 8; ++i) padded[i] = dos::upperLetter(base[i]);
    if (dot != std::string_view::npos)
        for (std::size_t i = 0; dot + 1 + i < name.size() && i < 3; ++i) padded[8 + i] = dos::upperLetter(name[dot + 1 + i]);
    return padded;
}

// Both views must hold at least 11 bytes, as no length is checked.
bool matchesPadded(std::string_view name11, std::string_view pattern11) {
    for (std::size_t i = 0; i < 11; ++i)
        if (pattern11[i] != '?' && pattern11[i] != name11[i]) return false;
    return true;
}

std::string paddedPattern(std::string_view name) {
    FcbParse none;
    return parseFcbName(name, 0, none, [](char) { return true; }).name11;
}

FcbParse parseFcbName(std::string_view text, std::uint8_t flags, const FcbParse& previous,
                      const std::function<bool(char)>& driveMapped) {
    FcbParse parsed;
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if ((flags & 1) != 0 && at < text.size() && isFcbSeparator(text[at])) ++at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    parsed.drive = (flags & 2) != 0 ? previous.drive : 0;
    if (at + 1 < text.size() && text[at + 1] == ':' && dos::isDriveLetter(text[at])) {
        const char letter = dos::upperLetter(text[at]);
        parsed.drive = static_cast<std::uint8_t>(letter - 'A' + 1);
        // A bad drive does not stop the parse: the name and `consumed` are still filled in, and
        // the wildcard result further down does not replace FFh.
        if (!driveMapped(letter)) parsed.result = 0xFF;
        at += 2;
    }
    bool wild = false;
    std::string base(8, ' '), extension(3, ' ');
    const std::size_t afterName = takeField(text, at, 8, base, wild);
    const bool nameGiven = afterName != at;
    at = afterName;
    bool extensionGiven = false;
    if (at < text.size() && text[at] == '.') {
        const std::size_t afterExtension = takeField(text, at + 1, 3, extension, wild);
        // A dot alone counts as an extension given, so "NAME." ends with blanks even when bit 3
        // asks to keep the previous one.
        extensionGiven = true;
        at = afterExtension;
    }
    if (!nameGiven && (flags & 4) != 0) base = previous.name11.substr(0, 8);
    if (!extensionGiven && (flags & 8) != 0) extension = previous.name11.substr(8, 3);
    parsed.name11 = base + extension;
    parsed.consumed = at;
    if (parsed.result != 0xFF && wild) parsed.result = 1;
    return parsed;
}

}  // namespace platform::dos_kernel
