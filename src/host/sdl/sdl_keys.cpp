#include "host/sdl/sdl_keys.h"

#include <array>
#include <optional>

#include "dos/cp437.h"

namespace host {

namespace {

// BIOS scan codes of the letter keys, a to z, in their US positions.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

struct KeyMapping {
    SDL_Keycode keycode;
    machine::Key key;
};

// Keys the BIOS buffers whatever the modifiers say: the control characters
// with their scan codes, and the keys without a character (character 0).
constexpr std::array kFixedKeys = {
    KeyMapping{SDLK_ESCAPE, {27, 0x01}},    KeyMapping{SDLK_RETURN, {13, 0x1C}},
    KeyMapping{SDLK_KP_ENTER, {13, 0x1C}},  KeyMapping{SDLK_BACKSPACE, {8, 0x0E}},
    KeyMapping{SDLK_TAB, {9, 0x0F}},        KeyMapping{SDLK_F1, {0, 0x3B}},
    KeyMapping{SDLK_F2, {0, 0x3C}},         KeyMapping{SDLK_F3, {0, 0x3D}},
    KeyMapping{SDLK_F4, {0, 0x3E}},         KeyMapping{SDLK_F5, {0, 0x3F}},
    KeyMapping{SDLK_F6, {0, 0x40}},         KeyMapping{SDLK_F7, {0, 0x41}},
    KeyMapping{SDLK_F8, {0, 0x42}},         KeyMapping{SDLK_F9, {0, 0x43}},
    KeyMapping{SDLK_F10, {0, 0x44}},        KeyMapping{SDLK_F11, {0, 0x85}},
    KeyMapping{SDLK_F12, {0, 0x86}},        KeyMapping{SDLK_UP, {0, 0x48}},
    KeyMapping{SDLK_DOWN, {0, 0x50}},       KeyMapping{SDLK_LEFT, {0, 0x4B}},
    KeyMapping{SDLK_RIGHT, {0, 0x4D}},      KeyMapping{SDLK_HOME, {0, 0x47}},
    KeyMapping{SDLK_END, {0, 0x4F}},        KeyMapping{SDLK_PAGEUP, {0, 0x49}},
    KeyMapping{SDLK_PAGEDOWN, {0, 0x51}},   KeyMapping{SDLK_INSERT, {0, 0x52}},
    KeyMapping{SDLK_DELETE, {0, 0x53}},
};

// With Num Lock off the keypad is a second set of cursor keys; with it on
// its digits arrive as text input.
constexpr std::array kKeypadCursorKeys = {
    KeyMapping{SDLK_KP_8, {0, 0x48}}, KeyMapping{SDLK_KP_2, {0, 0x50}},
    KeyMapping{SDLK_KP_4, {0, 0x4B}}, KeyMapping{SDLK_KP_6, {0, 0x4D}},
    KeyMapping{SDLK_KP_7, {0, 0x47}}, KeyMapping{SDLK_KP_1, {0, 0x4F}},
    KeyMapping{SDLK_KP_9, {0, 0x49}}, KeyMapping{SDLK_KP_3, {0, 0x51}},
    KeyMapping{SDLK_KP_0, {0, 0x52}}, KeyMapping{SDLK_KP_PERIOD, {0, 0x53}},
};

template <std::size_t N>
std::optional<machine::Key> findKey(const std::array<KeyMapping, N>& table, SDL_Keycode keycode) {
    for (const KeyMapping& mapping : table) {
        if (mapping.keycode == keycode) return mapping.key;
    }
    return std::nullopt;
}

KeyAction press(machine::Key key) { return {KeyActionKind::PressKey, key}; }

// The next code point of `utf8` from `at`, which moves past it; nullopt for
// a malformed sequence (then `at` moves past its first byte).
std::optional<char32_t> decodeUtf8(std::string_view utf8, std::size_t& at) {
    auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80) return lead;
    int continuation;
    char32_t c;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < continuation; ++i) {
        if (at >= utf8.size()) return std::nullopt;
        auto next = static_cast<unsigned char>(utf8[at]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
        ++at;
    }
    // Overlong forms and surrogates are not characters.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return c;
}

}  // namespace

KeyAction mapKeyDown(SDL_Keycode keycode, std::uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    // Right Alt is AltGr on many layouts, where it types characters.
    const bool leftAlt = (modifiers & KMOD_LALT) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;

    if (ctrl && (keycode == SDLK_PAUSE || keycode == SDLK_SCROLLLOCK)) return {KeyActionKind::CtrlBreak, {}};
    if (auto key = findKey(kFixedKeys, keycode)) return press(*key);
    if ((modifiers & KMOD_NUM) == 0) {
        if (auto key = findKey(kKeypadCursorKeys, keycode)) return press(*key);
    }
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        const int letter = keycode - SDLK_a;
        const std::uint8_t scanCode = kLetterScanCodes[static_cast<std::size_t>(letter)];
        if (ctrl && !alt) return press({static_cast<std::uint8_t>(letter + 1), scanCode});
        if (leftAlt && !ctrl) return press({0, scanCode});
    }
    return {};
}

std::vector<machine::Key> mapTextInput(std::string_view utf8) {
    std::vector<machine::Key> keys;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::optional<char32_t> c = decodeUtf8(utf8, at);
        if (!c) continue;
        const int code = dos::unicodeToCp437(*c);
        // Code 0 would read as a key without a character.
        if (code <= 0) continue;
        keys.push_back({static_cast<std::uint8_t>(code), 0});
    }
    return keys;
}

}  // namespace host
