#pragma once
// What a key going down on the page means to the emulated PC, as a pure
// function of the page's key name (KeyboardEvent.key) and its modifiers.
#include <cstdint>
#include <string_view>

#include "machine/keyboard.h"

namespace host::web {

enum PageModifier : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };

enum class PageKeyKind {
    None,       // no BIOS key: the page keeps it
    PressKey,   // `key` goes into the keyboard buffer
    CtrlBreak,  // Ctrl+Pause, Ctrl+ScrollLock, or Ctrl+B where a keyboard has no Pause
};

struct PageKey {
    PageKeyKind kind = PageKeyKind::None;
    machine::Key key{};
};

// `name` is UTF-8: one character for a key that types one, else the key's
// name ("Enter", "ArrowUp", "F5").
PageKey mapPageKey(std::string_view name, unsigned modifiers);

}  // namespace host::web
