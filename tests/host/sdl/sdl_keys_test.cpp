/*
 * Checks the two ways a key press reaches the machine: mapKeyDown turns an SDL keycode and its
 * modifiers into an action, and mapTextInput turns typed UTF-8 into keys holding code page 437
 * characters. The two share the work, so a plain letter must give None as a key down, or it would
 * come a second time as text. Each test walks a table and names the failing row through a trace.
 */
#include "host/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::KeyActionKind;
using host::mapKeyDown;
using host::mapTextInput;

// character and scanCode are compared only in rows whose kind is Press; the zeros in other rows
// are fillers.
struct KeyCase {
    const char* name;
    SDL_Keycode keycode;
    std::uint16_t modifiers;
    KeyActionKind kind;
    int character;
    int scanCode;
};

constexpr auto Press = KeyActionKind::PressKey;
constexpr auto None = KeyActionKind::None;

// Ctrl with a letter gives its place in the alphabet, so Ctrl+C is 3 and Ctrl+Z is 26 even with
// Shift held, while Alt+G keeps only the scan code and has character 0. Num Lock decides the
// keypad: 8 without it is Up (0x48), with it None, since the digit then arrives as text.
const KeyCase kKeyCases[] = {
    {"Esc", SDLK_ESCAPE, KMOD_NONE, Press, 27, 0x01},
    {"Enter", SDLK_RETURN, KMOD_NONE, Press, 13, 0x1C},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, Press, 13, 0x1C},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, Press, 8, 0x0E},
    {"Tab", SDLK_TAB, KMOD_NONE, Press, 9, 0x0F},
    {"F1", SDLK_F1, KMOD_NONE, Press, 0, 0x3B},
    {"F10", SDLK_F10, KMOD_NONE, Press, 0, 0x44},
    {"F11", SDLK_F11, KMOD_NONE, Press, 0, 0x85},
    {"F12", SDLK_F12, KMOD_NONE, Press, 0, 0x86},
    {"Up", SDLK_UP, KMOD_NONE, Press, 0, 0x48},
    {"Down", SDLK_DOWN, KMOD_NONE, Press, 0, 0x50},
    {"Left", SDLK_LEFT, KMOD_NONE, Press, 0, 0x4B},
    {"Right", SDLK_RIGHT, KMOD_NONE, Press, 0, 0x4D},
    {"Home", SDLK_HOME, KMOD_NONE, Press, 0, 0x47},
    {"End", SDLK_END, KMOD_NONE, Press, 0, 0x4F},
    {"PgUp", SDLK_PAGEUP, KMOD_NONE, Press, 0, 0x49},
    {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, Press, 0, 0x51},
    {"Insert", SDLK_INSERT, KMOD_NONE, Press, 0, 0x52},
    {"Delete", SDLK_DELETE, KMOD_NONE, Press, 0, 0x53},
    {"Shift+F1 is still F1", SDLK_F1, KMOD_LSHIFT, Press, 0, 0x3B},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, Press, 1, 0x1E},
    {"Ctrl+C", SDLK_c, KMOD_RCTRL, Press, 3, 0x2E},
    {"Ctrl+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Press, 26, 0x2C},
    {"Alt+G", SDLK_g, KMOD_LALT, Press, 0, 0x22},
    {"AltGr+Q types through text input", SDLK_q, KMOD_RALT, None, 0, 0},
    {"Ctrl+Alt+A", SDLK_a, KMOD_LCTRL | KMOD_LALT, None, 0, 0},
    {"plain letter comes as text", SDLK_g, KMOD_NONE, None, 0, 0},
    {"shifted letter comes as text", SDLK_g, KMOD_LSHIFT, None, 0, 0},
    {"digit comes as text", SDLK_5, KMOD_NONE, None, 0, 0},
    {"keypad 8 without Num Lock is Up", SDLK_KP_8, KMOD_NONE, Press, 0, 0x48},
    {"keypad . without Num Lock is Delete", SDLK_KP_PERIOD, KMOD_NONE, Press, 0, 0x53},
    {"keypad 8 with Num Lock comes as text", SDLK_KP_8, KMOD_NUM, None, 0, 0},
    {"Pause alone", SDLK_PAUSE, KMOD_NONE, None, 0, 0},
    {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, None, 0, 0},
    {"Ctrl+Pause", SDLK_PAUSE, KMOD_LCTRL, KeyActionKind::CtrlBreak, 0, 0},
    {"Ctrl+ScrollLock", SDLK_SCROLLLOCK, KMOD_RCTRL, KeyActionKind::CtrlBreak, 0, 0},
};

TEST(SdlKeys, KeyDownTable) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        const host::KeyAction action = mapKeyDown(c.keycode, c.modifiers);
        EXPECT_EQ(action.kind, c.kind);
        if (c.kind == Press) {
            EXPECT_EQ(action.key.character, c.character);
            EXPECT_EQ(action.key.scanCode, c.scanCode);
        }
    }
}

// Joins the keys' characters into bytes for comparison, and expects scan code 0 of each, since
// text input names no physical key.
std::string characters(const std::vector<machine::Key>& keys) {
    std::string text;
    for (machine::Key key : keys) {
        EXPECT_EQ(key.scanCode, 0);
        text += static_cast<char>(key.character);
    }
    return text;
}

TEST(SdlKeys, TextInputBecomesCodePage437) {
    struct TextCase {
        const char* utf8;
        std::string expected;
    };
    // Characters without a code and malformed bytes must vanish without taking their neighbours
    // along: after the cut-off C3 the b still arrives. The literals are split before b because b
    // is a hex digit and would otherwise be read into the escape.
    const TextCase cases[] = {
        {"g", "g"},
        {"Hello, world!", "Hello, world!"},
        {"\xC3\xA9", "\x82"},                           // é
        {"\xC3\xBC\xC3\x9F", "\x81\xE1"},               // ü ß
        {"\xE2\x96\x91", "\xB0"},                       // ░, three bytes
        {"a\xE2\x82\xAC" "b", "ab"},                    // € has no code
        {"a\xF0\x9F\x98\x80" "b", "ab"},                // an emoji has none
        {"a\xC3" "b", "ab"},                            // cut-off sequence
        {"a\x80" "b", "ab"},                            // stray continuation byte
        {"a\xC0\xAF" "b", "ab"},                        // overlong '/'
        {"a\xED\xA0\x80" "b", "ab"},                    // surrogate
        {"", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.utf8);
        // Comparing whole strings checks the number of keys too: a dropped character that left a
        // key with character 0 would lengthen the result and fail.
        EXPECT_EQ(characters(mapTextInput(c.utf8)), c.expected);
    }
}

}  // namespace
