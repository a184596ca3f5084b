/*
 * Finds the folder for a screenshot, picks a free name in it and writes the frame there as a PNG.
 * The three public functions are steps to be called in that order. The folder can come back empty,
 * which the caller must check before building a name in it, and only the last step makes the
 * folder and throws.
 */
#include "host/sdl/screenshot_key.h"

#include <system_error>

#include "host/common/file_bytes.h"
#include "host/common/png_writer.h"
#include "host/common/screen_render.h"
#include "host/common/terminal_lines.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a shell
// assignment whose value is quoted and may start with $HOME.
fs::path picturesEntry(const fs::path& file, const std::string& home) {
    // A dozen lines as the desktop writes them; anything else is not read.
    constexpr std::size_t kLargestDirsFileBytes = 64 * 1024;
    const PlainFileBytes read = readPlainFile(file, kLargestDirsFileBytes);
    // Only these two refusals are reported; with any other the search goes on quietly.
    if (read.refusal == FileRefusal::NotPlainFile || read.refusal == FileRefusal::TooLarge)
        writeTerminalLine(file.string() + " " + refusalText(read, kLargestDirsFileBytes, "a user-dirs file") +
                          "; its XDG_PICTURES_DIR is not used");
    const std::string key = "XDG_PICTURES_DIR=\"";
    for (const std::string& line : textLines(read.bytes)) {
        // The prefix test comes first, so the line is not empty when back() reads it.
        if (!line.starts_with(key) || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With home /home/u, "$HOME/Shots" loses its first 5 characters and becomes /home/u/Shots.
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        // A relative value is passed over and later lines are still tried.
        if (fs::path(value).is_absolute()) return value;
    }
    return {};
}

}  // namespace

fs::path picturesFolder(const std::function<const char*(const char*)>& getVariable) {
    if (const char* pictures = getVariable("XDG_PICTURES_DIR"); pictures && fs::path(pictures).is_absolute())
        return pictures;
    const char* home = getVariable("HOME");
    if (!home || !*home) return {};
    const char* config = getVariable("XDG_CONFIG_HOME");
    const fs::path configFolder = config && fs::path(config).is_absolute() ? fs::path(config) : fs::path(home) / ".config";
    if (fs::path entry = picturesEntry(configFolder / "user-dirs.dirs", home); !entry.empty()) return entry;
    return fs::path(home) / "Pictures";
}

fs::path screenshotFile(const fs::path& folder, std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    char stem[64];
    std::strftime(stem, sizeof stem, "tessarin-%Y-%m-%d-%H%M%S", &local);
    fs::path file = folder / (std::string(stem) + ".png");
    std::error_code error;
    // When exists cannot tell, it sets the error and returns false, so the loop ends with the
    // current name instead of throwing.
    for (int n = 2; fs::exists(file, error); ++n) file = folder / (std::string(stem) + "-" + std::to_string(n) + ".png");
    return file;
}

void saveScreenshot(const machine::Frame& frame, const fs::path& file) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    // The error code is tested, not the return value, which is also false when the folder is
    // already there.
    if (error) throw HostFailure("cannot make the folder " + file.parent_path().string() + ": " + error.message());
    if (!writePng(renderScreen(frame), file)) throw HostFailure("cannot write the screenshot " + file.string());
}

}  // namespace host
