#pragma once
// The platform's own state and the hooks every operation goes through.
// Internal to platform/: the shell never includes this header.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "host/host.h"
#include "machine/machine.h"
#include "platform/command_target.h"
#include "platform/dos_environment.h"
#include "platform/dos_services.h"
#include "platform/idle.h"
#include "platform/machine_services.h"

namespace platform {

class DosDrives;
class FileTable;
class ProgramRunner;

// Receives everything written at the text cursor (--text-out).
class TextCapture {
public:
    virtual ~TextCapture() = default;
    virtual void character(std::uint8_t c) = 0;
    virtual void lineEnd() = 0;
};

struct RuntimeOptions {
    // Host path of the bundled command interpreter.
    std::filesystem::path bundledInterpreter;
    // The installed helper programs that a drive's marker files stand for
    // (platform/helper_markers.h).
    std::filesystem::path helperFolder;
    // DOS environment defaults; a variable set on the host wins. Read when
    // the runtime is made.
    std::map<std::string, std::string> environmentDefaults;
    // The start-up sequence's waits on the clock pass at once.
    bool quickStart = false;
    // Whether drive C: is the user's own. The page's drive, and a test's
    // machine, are their user's own.
    DriveTrust driveTrust = DriveTrust::Own;
    // Records drive C: as the user's own for later runs too ("Always"):
    // an error message, empty when it is recorded.
    std::function<std::string()> trustDrive;
    // How commands, host programs and DOS programs run
    // (platform/program_runner.h), chosen at boot; without one no program
    // runs (RunCommand and ReplaceProgram raise "Illegal function call").
    std::shared_ptr<ProgramRunner> programs;
};

class Runtime {
public:
    Runtime(machine::Machine& machine, host::Host& host, RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    machine::Machine& machine;
    host::Host& host;
    RuntimeOptions options;
    std::unique_ptr<DosDrives> drives;
    std::unique_ptr<FileTable> files;
    // The host environment at the start with the defaults it lacks.
    DosEnvironment environment;
    TextCapture* textCapture = nullptr;
    // Saves the run's output files (the text output, the port log) before
    // a program takes the shell's place by exec; set by whoever made them.
    std::function<void()> closeOutputs;

    // Screen and text.
    ScreenMode screenMode = ScreenMode::TextMode;
    int cursorRow = 1;     // 1-based
    int cursorColumn = 1;  // 1-based; 81 means the row is full and the next character wraps
    int textColour = 7;

    // Minute event.
    MinuteHandler minuteHandler = nullptr;
    machine::Nanoseconds minuteNextDue = machine::kNever;
    bool minuteDue = false;
    bool inMinuteHandler = false;
    int minuteHeld = 0;  // > 0 inside RunCommand, InputText and PlayTune

    // Quick start: while the start-up sequence runs, waits on the clock alone
    // end at once, and the clock the shell reads runs clockSkew ahead of
    // machine time; both end with the sequence.
    bool startUpQuickly = false;
    machine::Nanoseconds clockSkew = 0;

    // When a polling loop may sleep (platform/idle.h).
    IdleWatch idle;

    // Where the texts the shell read came from (ReadLine), so that a command
    // line that fails is named by the file and line that hold it.
    struct LineOrigin {
        std::string dosPath;
        std::string hostPath;
        int line = 0;
    };
    std::unordered_map<std::string, LineOrigin> lineOrigins;
    // A failed command's notice in the window's title, and the input counts
    // when it was put there: the next key or click ends it.
    std::string commandNotice;
    // Notices said on the terminal once in a run (a journal left in place).
    std::set<std::string> saidNotices;
    std::uint64_t noticeKeys = 0;
    std::uint64_t noticePresses = 0;
    // The command line the user let start a host program on a foreign
    // drive once: the next RunCommand of it takes the consent along.
    std::string grantedCommand;
};

Runtime& runtime();
// Installs the runtime the operations use (one per program run or test).
void installRuntime(Runtime* runtime);

// Entry of every public operation: brings the machine to the host's time,
// raises "*Break*" for a Ctrl+Break, ends the program when the window was
// closed, and runs a due minute handler first.
void enterOperation(Where where);
// Raises "*Break*" for a Ctrl+Break and ends the program when the window
// was closed or the script ran out.
void checkBreakAndQuit(Where where);
// Seconds since midnight at machine time `t`, unquantised.
double timeOfDaySeconds(machine::Nanoseconds t);
// The BIOS tick counter at machine time `t`: ticks since midnight.
std::uint32_t ticksSinceMidnight(machine::Nanoseconds t);
// The second of the day that a tick count stands for.
int secondOfDay(std::uint32_t ticks);
// Machine time of the first clock tick after `t`.
machine::Nanoseconds nextTickTime(machine::Nanoseconds t);
// Machine time of the first clock tick after `t` at which secondOfDay changes.
machine::Nanoseconds nextSecondTime(machine::Nanoseconds t);

// In a window, keeps the screen as it is (a message written just before
// the program ends, the same in the window's title) until a key, a click, a
// closed window or a minute, so that the user learns why the shell ended.
// Headless it returns at once.
void holdLastMessage();
// Where the screen is held for a message.
enum class HoldIn { WindowOnly, Everywhere };
// Keeps the screen as it is until a key, a click (pressed and released
// again), a closed window or `longest` of machine time; headless too when
// `in` says so, on its virtual clock. What the user typed or clicked to end
// the hold goes no further.
void holdMessage(machine::Nanoseconds longest, HoldIn in);

// After every message on standard error that ends the shell: one line
// naming the drive check for the drive the shell ran on.
void printCheckDriveHint();

// The name of the shell function at `where` ("LoadLinks").
std::string callerName(const Where& where);

// Text at the cursor, used by the operations and the failure report alike.
void putCharacter(std::uint8_t c);
void putLineEnd();

}  // namespace platform
