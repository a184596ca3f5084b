#pragma once
// The platform's own state and the hooks every operation goes through.
// Internal to platform/: the shell never includes this header.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "host/host.h"
#include "machine/machine.h"
#include "platform/dos_services.h"
#include "platform/machine_services.h"

namespace platform {

class DosDrives;
class FileTable;

// Receives everything written at the text cursor (--text-out).
class TextCapture {
public:
    virtual ~TextCapture() = default;
    virtual void character(std::uint8_t c) = 0;
    virtual void lineEnd() = 0;
};

// Polls are the operations a loop repeats while it waits for something.
// When the same poll (its kind and its inputs: the port, the registers) has
// returned the same answer kIdlePolls times in a row with nothing else
// changing meanwhile, the shell is waiting, and the platform sleeps until the
// next input, clock tick or device event. The count lets a pass that asks
// the same thing a few times over (a hit test of every desktop button, one
// button's poll after another's) run to its end without a sleep, while a
// loop that only waits costs a few microseconds per event.
enum class PollKind : std::uint64_t {
    ReadKey = 1,
    Interrupt,
    SecondsSinceMidnight,
    TimeOfDay,
    PortRead,
};

// What can change the answer of a poll. A loop that sleeps wakes only for
// what can change the answer of one of its polls (the polls made since the
// last change), for the minute event, for Ctrl+Break and for the end of the
// program, and at least once a second.
enum class WakeOn : unsigned {
    Nothing = 0,
    Key = 1,          // a key typed
    Pointer = 2,      // the mouse moved or a button went up or down
    Tick = 4,         // every tick of the clock
    Second = 8,       // the tick at which the second of the time of day changes
    PortChange = 16,  // a device event that changes what a port reads
    Transfer = 32,    // any device event, a DMA transfer moving on among them
    Everything = 63,
};
constexpr WakeOn operator|(WakeOn a, WakeOn b) {
    return static_cast<WakeOn>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool wakesOn(WakeOn set, WakeOn reason) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(reason)) != 0;
}

struct RuntimeOptions {
    // Host path of the bundled command interpreter.
    std::filesystem::path bundledInterpreter;
    // The installed helper programs that a drive's marker files stand for
    // (platform/helper_markers.h).
    std::filesystem::path helperFolder;
    // DOS environment defaults; a variable set on the host wins.
    std::map<std::string, std::string> environmentDefaults;
    // The start-up sequence's waits on the clock pass at once.
    bool quickStart = false;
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

    // Idle detection (see PollKind and WakeOn).
    std::uint64_t activity = 0;
    static constexpr int kIdlePolls = 64;
    // What the polls since `wakesActivity` can be changed by.
    WakeOn pollWakes = WakeOn::Nothing;
    std::uint64_t wakesActivity = ~0ull;
    struct PollRecord {
        std::uint64_t result = ~0ull;
        std::uint64_t activity = ~0ull;
        int repeats = 0;
    };
    std::unordered_map<std::uint64_t, PollRecord> polls;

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
    std::uint64_t noticeKeys = 0;
    std::uint64_t noticePresses = 0;
};

Runtime& runtime();
// Installs the runtime the operations use (one per program run or test).
void installRuntime(Runtime* runtime);

// Entry of every public operation: brings the machine to the host's time,
// raises "*Break*" for a Ctrl+Break, ends the program when the window was
// closed, and runs a due minute handler first.
void enterOperation(Where where);
// A change the shell could see: breaks the idle detection of polls.
void noteActivity();
// A poll returned `result`, which only what `wakes` names can change;
// sleeps when nothing has moved since the same poll (kind and inputs)
// returned the same result.
void notePoll(PollKind kind, std::uint64_t inputs, std::uint64_t result, WakeOn wakes);
// Raises "*Break*" for a Ctrl+Break and ends the program when the window
// was closed or the script ran out.
void checkBreakAndQuit(Where where);
// Sleeps until what `wakes` names happens, the minute event is due,
// Ctrl+Break is pressed or the program is to end, at most a second; device
// events run on time meanwhile. Input is delivered to the machine.
void waitForNextEvent(WakeOn wakes, host::InputDelivery delivery = host::InputDelivery::Deliver);
// Waits until machine time `deadline`, input kept for later (PlayTune, a
// sound playing).
void waitUntil(machine::Nanoseconds deadline, host::InputDelivery delivery);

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
