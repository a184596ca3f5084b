/*
 * Keeps the window's keys in one constant table and answers lookups from it. A lookup takes the
 * first row whose keycode and modifiers both match, so an action can have several rows, as
 * fullscreen does.
 */
#include "host/sdl/window_keys.h"

#include <SDL_keyboard.h>

#include <array>

namespace host {

namespace {

constexpr std::array kWindowKeys = {
    WindowKey{SDLK_RETURN, WindowKeyModifier::Alt, WindowAction::ToggleFullscreen, "Alt+Enter",
              "fullscreen on and off"},
    WindowKey{SDLK_KP_ENTER, WindowKeyModifier::Alt, WindowAction::ToggleFullscreen, "Alt+keypad Enter",
              "fullscreen on and off"},
    WindowKey{SDLK_F11, WindowKeyModifier::Plain, WindowAction::ToggleFullscreen, "F11", "fullscreen on and off"},
    WindowKey{SDLK_F5, WindowKeyModifier::Ctrl, WindowAction::Screenshot, "Ctrl+F5", "a screenshot"},
    WindowKey{SDLK_F7, WindowKeyModifier::Ctrl, WindowAction::ToggleMute, "Ctrl+F7", "sound off and on"},
    WindowKey{SDLK_F8, WindowKeyModifier::Ctrl, WindowAction::VolumeDown, "Ctrl+F8", "volume down"},
    WindowKey{SDLK_F9, WindowKeyModifier::Ctrl, WindowAction::VolumeUp, "Ctrl+F9", "volume up"},
    WindowKey{SDLK_PAUSE, WindowKeyModifier::Alt, WindowAction::TogglePause, "Alt+Pause", "pause and resume the PC"},
};

bool modifierMatches(WindowKeyModifier wanted, std::uint16_t modifiers) {
    // Each mask covers the left and the right key, so the test is for any bit set, not for
    // equality.
    const bool ctrl = (modifiers & KMOD_CTRL) != 0, alt = (modifiers & KMOD_ALT) != 0;
    switch (wanted) {
        case WindowKeyModifier::Plain:
            return !ctrl && !alt;
        case WindowKeyModifier::Ctrl:
            // Shift is refused here but ignored in the other two cases: Shift+F11 matches its row,
            // Ctrl+Shift+F5 does not.
            return ctrl && !alt && (modifiers & KMOD_SHIFT) == 0;
        case WindowKeyModifier::Alt:
            return alt && !ctrl;
    }
    return false;
}

}  // namespace

// The span views a table of static storage, so it stays valid while the program runs.
std::span<const WindowKey> windowKeys() { return kWindowKeys; }

std::optional<WindowAction> windowActionFor(SDL_Keycode keycode, std::uint16_t modifiers) {
    for (const WindowKey& key : kWindowKeys)
        if (key.keycode == keycode && modifierMatches(key.modifier, modifiers)) return key.action;
    return std::nullopt;
}

}  // namespace host
