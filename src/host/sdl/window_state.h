#pragma once
// The window as the user left it: its scale, its place and whether it was
// fullscreen, kept in $XDG_STATE_HOME/tessarin/window.ini for the next
// start on the same display.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace host {

struct WindowState {
    std::string display;  // which display it was on, e.g. "x11 :0"
    int scale = 1;
    int x = 0;  // the window's place on the desktop, its frame's corner
    int y = 0;
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

// $XDG_STATE_HOME/tessarin/window.ini, else ~/.local/state/tessarin/window.ini;
// empty when HOME is not set either. `getVariable` reads the environment.
std::filesystem::path windowStateFile(const std::function<const char*(const char*)>& getVariable);

// Nothing for a missing file or one that is not a whole state. A file that
// is no plain file, or far larger than a state, is not read; `problem`
// then says so in one line (it is left alone otherwise).
std::optional<WindowState> readWindowState(const std::filesystem::path& file, std::string& problem);
// Written as a whole (host/system/replaced_file.h; the folder is made when
// missing). Returns an error message, empty
// when written.
std::string writeWindowState(const std::filesystem::path& file, const WindowState& state);

}  // namespace host
