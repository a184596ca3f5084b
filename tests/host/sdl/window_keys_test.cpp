// The window's own keys: which key and modifier is which action, and which
// are no action of the window (they go on to the emulated PC).
#include "host/sdl/window_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using host::WindowAction;

// `modifiers` holds SDL's KMOD bits as pressed together, Num Lock included. An empty `action`
// means the window must leave the combination alone.
struct WindowKeyCase {
    const char* name;
    SDL_Keycode keycode;
    std::uint16_t modifiers;
    std::optional<WindowAction> action;
};

// Left and right modifier keys both occur, and two rows add Num Lock, so a lookup that compared
// the whole mask with a single bit would fail. A second real modifier turns an action off: Ctrl+F5
// is Screenshot, Ctrl+Shift+F5 is nothing. F11 is looser: Shift+F11 still toggles, Ctrl+F11 does
// not.
const WindowKeyCase kCases[] = {
    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, WindowAction::ToggleFullscreen},
    {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT | KMOD_NUM, WindowAction::ToggleFullscreen},
    {"F11", SDLK_F11, KMOD_NONE, WindowAction::ToggleFullscreen},
    {"Shift+F11", SDLK_F11, KMOD_LSHIFT, WindowAction::ToggleFullscreen},
    {"Ctrl+F5", SDLK_F5, KMOD_RCTRL | KMOD_NUM, WindowAction::Screenshot},
    {"Ctrl+F7", SDLK_F7, KMOD_LCTRL, WindowAction::ToggleMute},
    {"Ctrl+F8", SDLK_F8, KMOD_LCTRL, WindowAction::VolumeDown},
    {"Ctrl+F9", SDLK_F9, KMOD_LCTRL, WindowAction::VolumeUp},
    {"Alt+Pause", SDLK_PAUSE, KMOD_LALT, WindowAction::TogglePause},
    {"Enter is the PC's", SDLK_RETURN, KMOD_NONE, std::nullopt},
    {"Ctrl+Alt+Enter is the PC's", SDLK_RETURN, KMOD_LCTRL | KMOD_LALT, std::nullopt},
    {"F5 is the PC's", SDLK_F5, KMOD_NONE, std::nullopt},
    {"Ctrl+Shift+F5 is the PC's", SDLK_F5, KMOD_LCTRL | KMOD_LSHIFT, std::nullopt},
    {"Ctrl+F11 is the PC's", SDLK_F11, KMOD_LCTRL, std::nullopt},
    {"F7 is the PC's", SDLK_F7, KMOD_NONE, std::nullopt},
    {"Ctrl+Pause is Ctrl+Break, the PC's", SDLK_PAUSE, KMOD_LCTRL, std::nullopt},
    {"Pause is the PC's", SDLK_PAUSE, KMOD_NONE, std::nullopt},
};

TEST(WindowKeys, ActionTable) {
    for (const WindowKeyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::windowActionFor(c.keycode, c.modifiers), c.action);
    }
}

// Feeds the list from windowKeys() back through windowActionFor, so a listed key that the lookup
// misses or maps to another action fails here even without a row in kCases.
TEST(WindowKeys, EveryListedKeyIsItsOwnAction) {
    for (const host::WindowKey& key : host::windowKeys()) {
        SCOPED_TRACE(key.name);
        // The left-hand KMOD bit stands for the kind of modifier; whatever is neither Ctrl nor Alt
        // is tried with no modifier.
        const std::uint16_t modifiers = key.modifier == host::WindowKeyModifier::Ctrl  ? KMOD_LCTRL
                                        : key.modifier == host::WindowKeyModifier::Alt ? KMOD_LALT
                                                                                       : KMOD_NONE;
        EXPECT_EQ(host::windowActionFor(key.keycode, modifiers), key.action);
    }
}

}  // namespace
