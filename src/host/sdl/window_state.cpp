#include "host/sdl/window_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

fs::path windowStateFile(const std::function<const char*(const char*)>& getVariable) {
    if (const char* state = getVariable("XDG_STATE_HOME"); state && fs::path(state).is_absolute())
        return fs::path(state) / "tessarin" / "window.ini";
    const char* home = getVariable("HOME");
    if (!home || !*home) return {};
    return fs::path(home) / ".local" / "state" / "tessarin" / "window.ini";
}

std::optional<WindowState> readWindowState(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    WindowState state;
    state.display = values["display"];
    const std::optional<int> scale = wholeNumber(values["scale"]), x = wholeNumber(values["x"]),
                             y = wholeNumber(values["y"]);
    const std::string fullscreen = values["fullscreen"];
    if (state.display.empty() || !scale || *scale < 1 || !x || !y || (fullscreen != "yes" && fullscreen != "no"))
        return std::nullopt;
    state.scale = *scale;
    state.x = *x;
    state.y = *y;
    state.fullscreen = fullscreen == "yes";
    return state;
}

std::string writeWindowState(const fs::path& file, const WindowState& state) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    const std::string text = "display=" + state.display + "\nscale=" + std::to_string(state.scale) +
                             "\nx=" + std::to_string(state.x) + "\ny=" + std::to_string(state.y) +
                             "\nfullscreen=" + (state.fullscreen ? "yes" : "no") + "\n";
    const fs::path temporary =
        file.parent_path() / ("." + file.filename().string() + "." + std::to_string(getpid()) + ".tmp");
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    auto failed = [&](const char* what) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0) close(fd);
        unlink(temporary.c_str());
        return std::string("cannot ") + what + " the window's state " + file.string() + ": " + reason;
    };
    if (fd < 0) return failed("write");
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || fsync(fd) != 0)
        return failed("write");
    if (close(fd) != 0) {
        unlink(temporary.c_str());
        return "cannot write the window's state " + file.string() + ": " + std::strerror(errno);
    }
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(temporary.c_str());
        return "cannot write the window's state " + file.string() + ": " + reason;
    }
    return {};
}

}  // namespace host
