#include "platform/dos_emulator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "host/common/file_bytes.h"
#include "host/system/temporary_files.h"
#include "host/system/host_programs.h"
#include "host/system/waited_program.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kEmulatorProgram = "dosbox";
constexpr const char* kInstallCommand = "apt-get install dosbox";

// Inside the private folder.
constexpr const char* kConfigurationFile = "dosbox.conf";
constexpr const char* kLogFile = "dosbox.log";
constexpr const char* kImageFolderLink = "C";  // the image's folder, mounted as C:
constexpr const char* kCopyFolder = "D";       // the copy under a DOS name, mounted as D:
constexpr const char* kHomeFolder = "home";    // HOME of a headless DOSBox

constexpr std::size_t kLongestDosStem = 8;

// Characters a name keeps when DOSBox is to run it. DOSBox reads its
// [autoexec] as a batch file, so '%' and the shell's redirections must not
// appear, nor anything that would need quoting.
bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '~';
}

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "GAME.EXE", "hetspel.com": a name DOSBox runs as it is.
bool isRunnableDosName(const std::string& name) {
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > kLongestDosStem || name.find('.', dot + 1) != std::string::npos)
        return false;
    for (std::size_t i = 0; i < dot; ++i)
        if (!isNameCharacter(name[i])) return false;
    std::string extension = upperCase(name.substr(dot + 1));
    return extension == "COM" || extension == "EXE";
}

// The DOS name a copy of the image gets: the name before its first dot in
// capitals, cut to eight characters, and .EXE or .COM after its content.
std::string dosNameForCopy(const std::string& name, bool relocatable) {
    std::string stem;
    for (char c : name.substr(0, name.find('.'))) {
        if (stem.size() == kLongestDosStem) break;
        if (isNameCharacter(c)) stem += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (stem.empty()) stem = "PROGRAM";
    return stem + (relocatable ? ".EXE" : ".COM");
}

// A DOS command line word with a blank in it is kept together in quotes.
std::string dosWord(const std::string& word) {
    return word.find_first_of(" \t") == std::string::npos && !word.empty() ? word : "\"" + word + "\"";
}

// Paths DOSBox is given inside its configuration must not break the lines
// they stand in.
bool fitsDosBoxLine(const std::string& path) { return path.find_first_of("\"%\r\n") == std::string::npos; }

std::string errorText(int error) { return std::strerror(error); }

// The private folder, removed with everything in it when the run is over.
// The link to the image's folder goes, never what it points to.
struct PrivateFolder {
    fs::path path;
    ~PrivateFolder() {
        if (path.empty()) return;
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The last line DOSBox wrote that says something, for the message when it failed.
std::string lastLogLine(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        bool printable = !line.empty();
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20) printable = false;
        if (printable) last = line;
    }
    return last;
}

struct Presentation {
    std::string runLine;  // the DOS command that starts the program
    bool copied = false;
};

DosProgramRun refused(DosProgramResult result, std::string message) {
    DosProgramRun run;
    run.result = result;
    run.exitStatus = 1;
    run.message = std::move(message);
    return run;
}

}  // namespace

std::optional<EmulatorWindow> emulatorWindowOver(const std::string& shellWindow) {
    int values[4] = {};
    const char* at = shellWindow.data();
    const char* end = at + shellWindow.size();
    for (int i = 0; i < 4; ++i) {
        auto [stop, status] = std::from_chars(at, end, values[i]);
        if (status != std::errc{} || stop == at) return std::nullopt;
        at = stop;
        if (i < 3) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
    }
    const int width = values[2], height = values[3];
    if (at != end || width <= 0 || height <= 0) return std::nullopt;
    constexpr int kPictureWidth = 640, kPictureHeight = 400, kLargestScale = 3;
    EmulatorWindow window;
    // No larger than the shell's window, so that it stays on the same display.
    window.scale = std::clamp(std::min(width / kPictureWidth, height / kPictureHeight), 1, kLargestScale);
    window.x = values[0] + (width - kPictureWidth * window.scale) / 2;
    window.y = values[1] + (height - kPictureHeight * window.scale) / 2;
    return window;
}

namespace {

// The steps of a run; each returns an empty string or why it cannot go on.

// A new private folder in the host's temporary folder.
std::string preparePrivateFolder(PrivateFolder& folder) {
    folder.path = host::makePrivateFolder("tessarin-dos");
    if (folder.path.empty()) return "no private folder: " + errorText(errno);
    if (!fitsDosBoxLine(folder.path.string()))
        return "the temporary folder's name holds a character DOSBox cannot take";
    return {};
}

// How DOSBox is to reach the image: where it is, or a copy under a DOS name
// in the private folder; and the line that runs it with its arguments.
std::string presentImage(const DosProgramLaunch& launch, bool relocatable, const fs::path& imageFolder,
                         const PrivateFolder& folder, Presentation& presentation) {
    std::error_code error;
    fs::create_directory_symlink(imageFolder, folder.path / kImageFolderLink, error);
    if (error) return error.message();

    const std::string imageName = launch.image.filename().string();
    if (isRunnableDosName(imageName)) {
        presentation.runLine = "C:\\" + upperCase(imageName);
    } else {
        const std::string copyName = dosNameForCopy(imageName, relocatable);
        fs::create_directory(folder.path / kCopyFolder, error);
        if (!error) fs::copy_file(launch.image, folder.path / kCopyFolder / copyName, error);
        if (error) return error.message();
        presentation.runLine = std::string(kCopyFolder) + ":\\" + copyName;
        presentation.copied = true;
    }
    for (const std::string& argument : launch.arguments) {
        presentation.runLine += ' ';
        presentation.runLine += dosWord(argument);
    }
    return {};
}

// DOSBox's own configuration in the private folder: the drives, the run
// line, for a headless run its files kept in the folder too, and in a
// window its place over the shell's window (in `environment`).
std::string writeConfiguration(const PrivateFolder& folder, const Presentation& presentation, bool headless,
                               std::map<std::string, std::string>& environment) {
    const std::string base = folder.path.string();
    std::ofstream conf(folder.path / kConfigurationFile, std::ios::binary);
    if (headless) {
        // Key map and captures in the private folder too: a headless run
        // leaves nothing of DOSBox's behind.
        conf << "[sdl]\nmapperfile=" << base << "/mapper.map\n";
        conf << "[dosbox]\ncaptures=" << base << "/capture\n";
        conf << "[midi]\nmpu401=none\nmididevice=none\n";
    }
    std::optional<EmulatorWindow> over;
    if (auto shell = environment.find(kWindowVariable); !headless && shell != environment.end())
        over = emulatorWindowOver(shell->second);
    if (over) {
        // "forced": DOSBox would otherwise leave a 640-wide mode at its
        // own size. Its SDL places the window where the variable says.
        conf << "[render]\nscaler="
             << (over->scale == 1 ? std::string("none") : "normal" + std::to_string(over->scale) + "x forced")
             << "\n";
        environment["SDL_VIDEO_WINDOW_POS"] = std::to_string(over->x) + "," + std::to_string(over->y);
    }
    conf << "[autoexec]\n@echo off\n";
    conf << "mount c \"" << base << "/" << kImageFolderLink << "\" >nul\n";
    if (presentation.copied) conf << "mount d \"" << base << "/" << kCopyFolder << "\" >nul\n";
    conf << "c:\ncls\n" << presentation.runLine << "\nexit\n";
    conf.close();
    return conf ? std::string() : "its configuration cannot be written";
}

// A headless DOSBox draws and plays nowhere, and its HOME is the private
// folder's, so that nothing of the user's is read or written.
std::string makeHeadless(const PrivateFolder& folder, std::map<std::string, std::string>& environment) {
    std::error_code error;
    fs::create_directory(folder.path / kHomeFolder, error);
    if (error) return error.message();
    environment["SDL_VIDEODRIVER"] = "dummy";
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["HOME"] = (folder.path / kHomeFolder).string();
    return {};
}

// DOSBox started on the laid-out folder and waited for. Only the private
// configuration: DOSBox then reads neither a dosbox.conf in the current
// folder nor the user's own. DOSBox ends with the shell, however the shell
// ends.
DosProgramRun runInFolder(const fs::path& emulator, const PrivateFolder& folder,
                          const std::map<std::string, std::string>& environment, const fs::path& imageFolder,
                          std::chrono::nanoseconds longestRun) {
    host::WaitedRun waited;
    waited.launch = {{emulator.string(), "-conf", (folder.path / kConfigurationFile).string()}, environment, imageFolder};
    waited.log = folder.path / kLogFile;
    waited.longestRun = longestRun;
    DosProgramRun run;
    const int startError = host::runAndWait(waited, run.exitStatus, run.endedAfterLongestRun);
    if (startError != 0) return refused(DosProgramResult::CannotStart, "DOSBox cannot be started: " + errorText(startError));
    if (run.exitStatus != 0) {
        run.message = "DOSBox ended with status " + std::to_string(run.exitStatus);
        const std::string said = lastLogLine(folder.path / kLogFile);
        if (!said.empty()) run.message += ": " + said;
    }
    return run;
}

}  // namespace

DosProgramRun runDosProgram(const DosProgramLaunch& launch, const std::function<void()>& beforeStart) {
    std::error_code error;
    std::uintmax_t imageBytes = fs::file_size(launch.image, error);
    if (error) return refused(DosProgramResult::CannotPrepare, launch.shownName + " cannot be read: " + error.message());
    if (imageBytes == 0)
        return refused(DosProgramResult::EmptyImage, launch.shownName + " is empty: there is no program to start");

    fs::path emulator = host::findOnPath(kEmulatorProgram);
    if (emulator.empty())
        return refused(DosProgramResult::NoEmulator,
                       launch.shownName + " is a DOS program; DOSBox is missing: " + kInstallCommand);

    auto cannotPrepare = [&](const std::string& why) {
        return refused(DosProgramResult::CannotPrepare, launch.shownName + " cannot be handed to DOSBox: " + why);
    };

    // Only a plain file is a program (a FIFO would hold the read); one of
    // one byte is a flat image.
    const std::optional<std::string> magic = host::readFileBytes(launch.image, 2);
    if (!magic) return cannotPrepare("it cannot be read");
    const bool relocatable = magic->starts_with("MZ");

    fs::path imageFolder = fs::absolute(launch.image, error).parent_path();
    if (error) return cannotPrepare(error.message());

    PrivateFolder folder;
    Presentation presentation;
    std::map<std::string, std::string> environment = launch.environment;
    const bool headless = launch.display == EmulatorDisplay::Headless;
    if (std::string why = preparePrivateFolder(folder); !why.empty()) return cannotPrepare(why);
    if (std::string why = presentImage(launch, relocatable, imageFolder, folder, presentation); !why.empty())
        return cannotPrepare(why);
    if (std::string why = writeConfiguration(folder, presentation, headless, environment); !why.empty())
        return cannotPrepare(why);
    if (headless)
        if (std::string why = makeHeadless(folder, environment); !why.empty()) return cannotPrepare(why);

    if (beforeStart) beforeStart();
    return runInFolder(emulator, folder, environment, imageFolder, launch.longestRun);
}

}  // namespace platform
