#pragma once
// The keys the window keeps for itself: none of them reaches the emulated
// PC. This table is the one list of them; the usage text is made from it.
#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <span>

namespace host {

enum class WindowAction {
    ToggleFullscreen,
    Screenshot,
    ToggleMute,
    VolumeDown,
    VolumeUp,
    TogglePause,
};

// Which modifier the key needs; Shift, Num Lock and the like are ignored,
// and a key that needs none takes none of Ctrl and Alt either.
enum class WindowKeyModifier { Plain, Ctrl, Alt };

struct WindowKey {
    SDL_Keycode keycode;
    WindowKeyModifier modifier;
    WindowAction action;
    const char* name;  // as the usage text and the manual name it
    const char* what;  // what it does, a few words
};

std::span<const WindowKey> windowKeys();

// The window's own action for a key going down, if it is one of them.
std::optional<WindowAction> windowActionFor(SDL_Keycode keycode, std::uint16_t modifiers);

// Steps of the volume keys, in percent.
constexpr int kVolumeStep = 10;

}  // namespace host
