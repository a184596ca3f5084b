/*
 * Turns a page key name and its modifiers into a buffer key, a break or nothing, keeping no state
 * between calls. mapPageKey tries the break combinations first, then the table of named keys, and
 * only then decodes the name as one UTF-8 character, which becomes a Ctrl or Alt letter code or a
 * CP437 byte. Names that pass none of these steps, such as "Shift", come back as None.
 */
#include "host/web/page_keys.h"

#include <array>
#include <optional>

#include "dos/cp437.h"

namespace host::web {

namespace {

// BIOS scan codes of the letter keys, a to z, in their US positions.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// In `key` the character code comes first and the scan code second; keys that type no character
// have 0 as the first.
struct NamedKey {
    std::string_view name;
    machine::Key key;
};

// The same keys the window maps, under the page's names.
constexpr std::array kNamedKeys = {
    NamedKey{"Escape", {27, 0x01}},   NamedKey{"Enter", {13, 0x1C}},    NamedKey{"Backspace", {8, 0x0E}},
    NamedKey{"Tab", {9, 0x0F}},       NamedKey{"F1", {0, 0x3B}},        NamedKey{"F2", {0, 0x3C}},
    NamedKey{"F3", {0, 0x3D}},        NamedKey{"F4", {0, 0x3E}},        NamedKey{"F5", {0, 0x3F}},
    NamedKey{"F6", {0, 0x40}},        NamedKey{"F7", {0, 0x41}},        NamedKey{"F8", {0, 0x42}},
    NamedKey{"F9", {0, 0x43}},        NamedKey{"F10", {0, 0x44}},       NamedKey{"F11", {0, 0x85}},
    NamedKey{"F12", {0, 0x86}},       NamedKey{"ArrowUp", {0, 0x48}},   NamedKey{"ArrowDown", {0, 0x50}},
    NamedKey{"ArrowLeft", {0, 0x4B}}, NamedKey{"ArrowRight", {0, 0x4D}}, NamedKey{"Home", {0, 0x47}},
    NamedKey{"End", {0, 0x4F}},       NamedKey{"PageUp", {0, 0x49}},    NamedKey{"PageDown", {0, 0x51}},
    NamedKey{"Insert", {0, 0x52}},    NamedKey{"Delete", {0, 0x53}},
};

// The one character a UTF-8 name of one character holds, or nothing.
std::optional<char32_t> singleCharacter(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto b = static_cast<unsigned char>(s[0]);
    // The lead byte's high bits give the length, and 0 marks a byte that cannot start a character.
    // A longer name such as "Shift" fails the size test.
    std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || s.size() != length) return std::nullopt;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[i]);
        if ((next >> 6) != 2) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

}  // namespace

PageKey mapPageKey(std::string_view name, unsigned modifiers) {
    const bool ctrl = (modifiers & kCtrl) != 0;
    const bool alt = (modifiers & kAlt) != 0;
    // This has to come before the letter handling, which would turn Ctrl+B into character 2.
    if (ctrl && (name == "Pause" || name == "Cancel" || name == "ScrollLock" || name == "b" || name == "B"))
        return {PageKeyKind::CtrlBreak, {}};
    for (const NamedKey& named : kNamedKeys) {
        // Modifiers are not looked at here, so Ctrl+Enter gives the same key as Enter.
        if (named.name == name) return {PageKeyKind::PressKey, named.key};
    }
    const std::optional<char32_t> c = singleCharacter(name);
    if (!c) return {};
    if ((ctrl || alt) && *c < 0x80) {
        const char lower = static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
        if (lower >= 'a' && lower <= 'z') {
            const int letter = lower - 'a';
            const std::uint8_t scanCode = kLetterScanCodes[static_cast<std::size_t>(letter)];
            // Ctrl+C is letter 2, so it gives character 3 with scan code 0x2E; Alt+C gives
            // character 0 with the same scan code.
            if (ctrl && !alt) return {PageKeyKind::PressKey, {static_cast<std::uint8_t>(letter + 1), scanCode}};
            if (alt && !ctrl) return {PageKeyKind::PressKey, {0, scanCode}};
        }
        // Ctrl or Alt with an ASCII character that is no letter, and Ctrl+Alt with any ASCII
        // character, stay with the page.
        return {};
    }
    const int code = dos::unicodeToCp437(*c);
    if (code <= 0) return {};
    return {PageKeyKind::PressKey, {static_cast<std::uint8_t>(code), 0}};
}

}  // namespace host::web
