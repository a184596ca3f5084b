/*
 * Keeps the window's last state as key=value lines of text and reads it back. The writer makes the
 * folder and hands the finished text over to replace the file; the reader gathers the lines in a
 * map, then checks each value, so a caller gets a complete state or nothing.
 */
#include "host/sdl/window_state.h"

#include <charconv>
#include <map>
#include <system_error>

#include "host/common/file_bytes.h"
#include "host/system/state_folder.h"
#include "host/system/replaced_file.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Five short lines; a file far larger is none of ours.
constexpr std::size_t kLargestStateBytes = 4096;

// The number must fill the text: "12" gives 12, but "12px", "+5", " 5" and a value too large for
// int give nothing.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

fs::path windowStateFile(const std::function<const char*(const char*)>& getVariable) {
    // An empty folder stays an empty path; joined with the name it would become "window.ini" in
    // the working folder.
    const fs::path state = userStateFolder(getVariable);
    return state.empty() ? state : state / "window.ini";
}

std::optional<WindowState> readWindowState(const fs::path& file, std::string& problem) {
    const PlainFileBytes read = readPlainFile(file, kLargestStateBytes);
    if (read.refusal == FileRefusal::NotPlainFile || read.refusal == FileRefusal::TooLarge)
        problem = "the window's state " + file.string() + " " +
                  refusalText(read, kLargestStateBytes, "a window's state") + "; the window opens as if there were none";
    if (read.refusal != FileRefusal::None) return std::nullopt;
    std::map<std::string, std::string> values;
    for (const std::string& line : textLines(read.bytes)) {
        const std::size_t equals = line.find('=');
        // Split at the first '=', so a value may hold more of them. A repeated key keeps its last
        // value, and unknown keys are ignored.
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    WindowState state;
    // A missing key reads as an empty string here, which the test below turns down. x and y may be
    // negative; scale may not go below 1.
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
    // A failure here is not reported by itself; the result of the write below decides.
    fs::create_directories(file.parent_path(), error);
    const std::string text = "display=" + state.display + "\nscale=" + std::to_string(state.scale) +
                             "\nx=" + std::to_string(state.x) + "\ny=" + std::to_string(state.y) +
                             "\nfullscreen=" + (state.fullscreen ? "yes" : "no") + "\n";
    const Result<void> written = replaceFile(file, text);
    if (!written) return "cannot write the window's state " + file.string() + ": " + written.failure().what();
    return {};
}

}  // namespace host
