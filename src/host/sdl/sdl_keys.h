#pragma once
// What a key press in the window means to the emulated PC (the window's
// own keys, window_keys.h, are taken before), as pure functions
// of SDL's key events so the mapping can be checked without a window.
#include <SDL_keycode.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/keyboard.h"

namespace host {

enum class KeyActionKind {
    None,              // the key is no BIOS key (or its character comes as text input)
    PressKey,          // `key` goes into the keyboard buffer
    CtrlBreak,         // Ctrl+Pause or Ctrl+ScrollLock
};

struct KeyAction {
    KeyActionKind kind = KeyActionKind::None;
    machine::Key key{};
};

// A key going down. Keys with a character of their own (letters, digits,
// punctuation) give None here: their character arrives as text input, which
// knows the keyboard layout. Ctrl+letter gives the control character and
// Alt+letter character 0 with the letter's scan code, as the BIOS does.
KeyAction mapKeyDown(SDL_Keycode keycode, std::uint16_t modifiers);

// Text input (UTF-8) as code page 437 keys; characters without a code are
// dropped, and so are malformed sequences.
std::vector<machine::Key> mapTextInput(std::string_view utf8);

}  // namespace host
