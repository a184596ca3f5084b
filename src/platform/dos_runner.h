#pragma once
// A DOS program run to its end by whatever the machine was booted with:
// DOSBox (platform/dos_emulator.h), the page's refusal, or another. The
// shell's ReplaceProgram and the command interpreter hand DOS programs to
// one, so that a program is run, refused and named the same whoever starts it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Set in the environment of the programs a headless shell starts, so that a
// DOS program started from a link opens no window either.
inline constexpr const char* kHeadlessVariable = "TESSARIN_HEADLESS";

// Set in the environment of the programs a shell with a window starts: the
// window's place on the desktop, "X,Y,WIDTH,HEIGHT", so that a DOS program's
// own window opens over it.
inline constexpr const char* kWindowVariable = "TESSARIN_WINDOW";

enum class EmulatorDisplay {
    Window,    // the program opens a window of its own and plays its sound
    Headless,  // it draws and plays nowhere; nothing of the user's read or written
};

// The display a program started with this environment's headless marker
// should use (the interpreter asks with getenv).
inline EmulatorDisplay displayFromEnvironment(const char* headlessValue) {
    return headlessValue && *headlessValue ? EmulatorDisplay::Headless : EmulatorDisplay::Window;
}

struct DosProgramLaunch {
    std::filesystem::path image;         // host path of the program image
    std::string shownName;               // how messages name it, e.g. "HETSPEL.QSX"
    std::vector<std::string> arguments;  // the DOS command line after the program's name
    std::map<std::string, std::string> environment;  // the runner's environment
    EmulatorDisplay display = EmulatorDisplay::Window;
    // Real time after which the run is asked to end (SIGTERM, and SIGKILL
    // two seconds later), when nothing can reach it any more.
    std::chrono::nanoseconds longestRun = std::chrono::nanoseconds::max();
};

enum class DosProgramResult {
    Ran,            // the program ran and ended; exitStatus is its status
    EmptyImage,     // a file of no bytes is no program: refused
    NoEmulator,     // no dosbox on PATH
    CannotPrepare,  // the private folder could not be laid out
    CannotStart,    // dosbox could not be executed
    Refused,        // it needed what the PC it ran on does not have: stopped
    Unavailable,    // no DOS program runs in this program at all: whoever
                    // started it ends the shell with the message
};

struct DosProgramRun {
    DosProgramResult result = DosProgramResult::Ran;
    int exitStatus = 0;   // the run's exit status, 128 + the signal that ended it
    std::string message;  // one line for the user: why it did not run, or how the run failed
    bool endedAfterLongestRun = false;
};

// What the command interpreter throws for DosProgramResult::Unavailable:
// it cannot end the shell itself, so whoever runs it does, with this line.
struct DosProgramsUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DosRunner {
public:
    virtual ~DosRunner() = default;
    // Runs the image and waits until it ends. `beforeStart` runs once
    // everything is ready, right before the program starts.
    virtual DosProgramRun run(const DosProgramLaunch& launch, const std::function<void()>& beforeStart) = 0;
};

}  // namespace platform
