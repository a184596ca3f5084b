#include "platform/dos_emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "host/common/end_signals.h"
#include "host/common/temporary_files.h"
#include "platform/host_programs.h"
#include "platform/tied_spawn.h"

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
// From the request to end to the kill, as for a program the shell runs.
constexpr std::chrono::milliseconds kTerminationGrace{2000};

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

// While DOSBox runs, the signals that end a program (Ctrl+C in a terminal,
// SIGTERM, a closed terminal) are passed on to DOSBox, and the side that
// waits lives on to remove the private folder once DOSBox has ended: the
// same signals end a shell or an interpreter the same way whatever it waits
// for, and DOSBox's status then tells of the signal. The signal is noted
// as one that ends the program (host::endSignal). SIGQUIT is ignored
// meanwhile, as system() does. DOSBox itself starts with every signal at
// its default.
class SignalsPassedOn {
public:
    explicit SignalsPassedOn(pid_t emulator) {
        target = emulator;
        struct sigaction passOn {};
        passOn.sa_handler = passSignalOn;
        sigemptyset(&passOn.sa_mask);
        for (std::size_t i = 0; i < kPassed.size(); ++i) sigaction(kPassed[i], &passOn, &saved_[i]);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
    }
    ~SignalsPassedOn() {
        for (std::size_t i = 0; i < kPassed.size(); ++i) sigaction(kPassed[i], &saved_[i], nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
        target = 0;
    }
    SignalsPassedOn(const SignalsPassedOn&) = delete;
    SignalsPassedOn& operator=(const SignalsPassedOn&) = delete;

private:
    static constexpr std::array<int, 3> kPassed = host::EndSignals::kSignals;
    static inline volatile std::sig_atomic_t target = 0;

    static void passSignalOn(int signal) {
        host::noteEndSignal(signal);
        if (target > 0) kill(static_cast<pid_t>(target), signal);
    }

    std::array<struct sigaction, kPassed.size()> saved_{};
    struct sigaction savedQuit_ {};
};

// Waits for DOSBox, asking it to end once `longestRun` has passed and
// killing it kTerminationGrace later.
void waitWithLongestRun(pid_t pid, std::chrono::nanoseconds longestRun, int& waitStatus, bool& ended) {
    using Clock = std::chrono::steady_clock;
    constexpr int kLookMilliseconds = 20;
    const Clock::time_point start = Clock::now();
    const Clock::time_point askAt = longestRun > Clock::time_point::max() - start ? Clock::time_point::max()
                                                                                 : start + longestRun;
    bool asked = false, killed = false;
    for (;;) {
        const pid_t got = waitpid(pid, &waitStatus, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR)) return;
        const Clock::time_point now = Clock::now();
        if (!asked && now >= askAt) {
            asked = ended = true;
            kill(pid, SIGTERM);
        } else if (asked && !killed && now >= askAt + kTerminationGrace) {
            killed = true;
            kill(pid, SIGKILL);
        }
        poll(nullptr, 0, kLookMilliseconds);
    }
}

// Starts DOSBox (arguments[0]) with its output in `log` and waits for it;
// the errno of a failed start, or 0 with `status` set.
int startAndWait(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, const fs::path& directory,
                 const fs::path& log, std::chrono::nanoseconds longestRun, int& status, bool& endedAfterLongestRun) {
    int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (logFd < 0) return errno;

    const ExecVectors exec(arguments, environment);

    // The signals are held back from the start until they can be passed on,
    // so that none slips in between.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (int signal : host::EndSignals::kSignals) sigaddset(&endSignals, signal);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &endSignals, &before);
    // DOSBox ends with the shell, however the shell ends.
    TiedSpawn spawn;
    spawn.exec = &exec;
    spawn.outputDescriptor = logFd;
    spawn.workingDirectory = directory;
    spawn.deathSignal = SIGKILL;
    pid_t pid = -1;
    int error = spawnTied(spawn, pid);
    ::close(logFd);
    if (error != 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return error;
    }
    SignalsPassedOn passedOn(pid);
    sigprocmask(SIG_SETMASK, &before, nullptr);

    int waitStatus = 0;
    if (longestRun == std::chrono::nanoseconds::max()) {
        while (waitpid(pid, &waitStatus, 0) < 0) {
            if (errno != EINTR) {
                status = 1;
                return 0;
            }
        }
    } else {
        waitWithLongestRun(pid, longestRun, waitStatus, endedAfterLongestRun);
    }
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus)
             : WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus)
                                        : 1;
    return 0;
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

EmulatorDisplay displayFromEnvironment(const char* headlessValue) {
    return headlessValue && *headlessValue ? EmulatorDisplay::Headless : EmulatorDisplay::Window;
}

DosProgramRun runDosProgram(const DosProgramLaunch& launch, const std::function<void()>& beforeStart) {
    std::error_code error;
    std::uintmax_t imageBytes = fs::file_size(launch.image, error);
    if (error) return refused(DosProgramResult::CannotPrepare, launch.shownName + " cannot be read: " + error.message());
    if (imageBytes == 0)
        return refused(DosProgramResult::EmptyImage, launch.shownName + " is empty: there is no program to start");

#ifdef __EMSCRIPTEN__
    // A page has no x86 emulator to hand the program to.
    (void)beforeStart;
    return refused(DosProgramResult::NoEmulator,
                   launch.shownName + " is a DOS program: DOS programs need the Linux version of Tessarin 2000");
#endif
    fs::path emulator = findOnPath(kEmulatorProgram);
    if (emulator.empty())
        return refused(DosProgramResult::NoEmulator,
                       launch.shownName + " is a DOS program; DOSBox is missing: " + kInstallCommand);

    auto cannotPrepare = [&](const std::string& why) {
        return refused(DosProgramResult::CannotPrepare, launch.shownName + " cannot be handed to DOSBox: " + why);
    };

    char magic[2] = {};
    {
        std::ifstream in(launch.image, std::ios::binary);
        if (!in) return cannotPrepare("it cannot be read");
        in.read(magic, sizeof magic);  // a program of one byte is a flat image
    }
    const bool relocatable = magic[0] == 'M' && magic[1] == 'Z';

    fs::path imageFolder = fs::absolute(launch.image, error).parent_path();
    if (error) return cannotPrepare(error.message());

    PrivateFolder folder;
    {
        folder.path = host::makePrivateFolder("tessarin-dos");
        if (folder.path.empty()) return cannotPrepare("no private folder: " + errorText(errno));
    }
    if (!fitsDosBoxLine(folder.path.string()))
        return cannotPrepare("the temporary folder's name holds a character DOSBox cannot take");

    fs::create_directory_symlink(imageFolder, folder.path / kImageFolderLink, error);
    if (error) return cannotPrepare(error.message());

    const std::string imageName = launch.image.filename().string();
    Presentation presentation;
    if (isRunnableDosName(imageName)) {
        presentation.runLine = "C:\\" + upperCase(imageName);
    } else {
        const std::string copyName = dosNameForCopy(imageName, relocatable);
        fs::create_directory(folder.path / kCopyFolder, error);
        if (!error) fs::copy_file(launch.image, folder.path / kCopyFolder / copyName, error);
        if (error) return cannotPrepare(error.message());
        presentation.runLine = std::string(kCopyFolder) + ":\\" + copyName;
        presentation.copied = true;
    }
    for (const std::string& argument : launch.arguments) {
        presentation.runLine += ' ';
        presentation.runLine += dosWord(argument);
    }

    std::map<std::string, std::string> environment = launch.environment;
    const bool headless = launch.display == EmulatorDisplay::Headless;
    {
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
        if (!conf) return cannotPrepare("its configuration cannot be written");
    }
    if (headless) {
        fs::create_directory(folder.path / kHomeFolder, error);
        if (error) return cannotPrepare(error.message());
        environment["SDL_VIDEODRIVER"] = "dummy";
        environment["SDL_AUDIODRIVER"] = "dummy";
        environment["HOME"] = (folder.path / kHomeFolder).string();
    }

    if (beforeStart) beforeStart();
    // Only the private configuration: DOSBox then reads neither a
    // dosbox.conf in the current folder nor the user's own.
    const std::vector<std::string> arguments{emulator.string(), "-conf", (folder.path / kConfigurationFile).string()};
    DosProgramRun run;
    const int startError = startAndWait(arguments, environment, imageFolder, folder.path / kLogFile,
                                        launch.longestRun, run.exitStatus, run.endedAfterLongestRun);
    if (startError != 0) return refused(DosProgramResult::CannotStart, "DOSBox cannot be started: " + errorText(startError));
    if (run.exitStatus != 0) {
        run.message = "DOSBox ended with status " + std::to_string(run.exitStatus);
        const std::string said = lastLogLine(folder.path / kLogFile);
        if (!said.empty()) run.message += ": " + said;
    }
    return run;
}

}  // namespace platform
