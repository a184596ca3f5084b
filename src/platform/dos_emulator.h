#pragma once
// DOS programs on the host: a DOS program image is run in DOSBox and waited
// for. ReplaceProgram and the command interpreter both go through here, so a
// DOS program is presented to DOSBox, runs headless and fails with the same
// lines whoever starts it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Set in the environment of the programs a headless shell starts, so that a
// DOS program started from a link opens no window either.
inline constexpr const char* kHeadlessVariable = "TESSARIN_HEADLESS";

// Set in the environment of the programs a shell with a window starts: the
// window's place on the desktop, "X,Y,WIDTH,HEIGHT", so that DOSBox opens
// over it.
inline constexpr const char* kWindowVariable = "TESSARIN_WINDOW";

// How DOSBox's window is laid over the shell's: DOSBox's own scaler of its
// 640 x 400 picture, the largest whole factor (1 to 3) that the shell's
// window holds, and its top left corner so that the two centres meet.
struct EmulatorWindow {
    int scale = 1;
    int x = 0;
    int y = 0;
    bool operator==(const EmulatorWindow&) const = default;
};
// Nothing for a value that is not four whole numbers, a size above 0.
std::optional<EmulatorWindow> emulatorWindowOver(const std::string& shellWindow);

enum class EmulatorDisplay {
    Window,    // DOSBox opens its own window and plays its sound
    Headless,  // SDL's dummy video and audio drivers; nothing of the user's read or written
};

struct DosProgramLaunch {
    std::filesystem::path image;         // host path of the program image
    std::string shownName;               // how messages name it, e.g. "HETSPEL.QSX"
    std::vector<std::string> arguments;  // the DOS command line after the program's name
    std::map<std::string, std::string> environment;  // DOSBox's environment
    EmulatorDisplay display = EmulatorDisplay::Window;
    // Real time after which DOSBox is asked to end (SIGTERM, and SIGKILL
    // two seconds later), when nothing can reach it any more.
    std::chrono::nanoseconds longestRun = std::chrono::nanoseconds::max();
};

enum class DosProgramResult {
    Ran,            // DOSBox ran and ended; exitStatus is its status
    EmptyImage,     // a file of no bytes is no program: refused
    NoEmulator,     // no dosbox on PATH
    CannotPrepare,  // the private folder could not be laid out
    CannotStart,    // dosbox could not be executed
};

struct DosProgramRun {
    DosProgramResult result = DosProgramResult::Ran;
    int exitStatus = 0;   // DOSBox's exit status, 128 + the signal that ended it
    std::string message;  // one line for the user: why it did not run, or how DOSBox failed
    bool endedAfterLongestRun = false;
};

// Thrown by runDosProgram where no DOS program can run at all (the page has
// no x86 emulator): whoever started it ends the shell with this one line.
struct DosProgramsUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the image in DOSBox and waits until DOSBox ends.
//
// The image's folder is DOSBox's drive C: and the current directory, so that
// the files the program writes land beside it. DOSBox runs only .COM, .EXE
// and .BAT names: an image whose own name is a DOS .COM or .EXE name runs
// where it is; any other (HETSPEL.QSX) is copied into a private folder under
// its name with .EXE (it begins with "MZ") or .COM (a flat image) and run
// from there as drive D:. DOSBox reads only its own configuration from that
// folder, which is removed afterwards. `beforeStart` runs once everything is
// ready, right before DOSBox starts. In the page it throws
// DosProgramsUnavailable once the image is found to be a program.
DosProgramRun runDosProgram(const DosProgramLaunch& launch, const std::function<void()>& beforeStart = {});

// The display a program started with this environment's headless marker
// should use (the interpreter asks with getenv).
EmulatorDisplay displayFromEnvironment(const char* headlessValue);

}  // namespace platform
