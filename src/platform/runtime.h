#pragma once
// The platform's own state and the hooks every operation goes through.
// Internal to platform/: the shell never includes this header.
#include <cstdint>
#include <filesystem>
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

struct RuntimeOptions {
    // Host path of the bundled command interpreter.
    std::filesystem::path bundledInterpreter;
    // DOS environment defaults; a variable set on the host wins.
    std::map<std::string, std::string> environmentDefaults;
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

    // Idle detection (see PollKind).
    std::uint64_t activity = 0;
    static constexpr int kIdlePolls = 64;
    struct PollRecord {
        std::uint64_t result = ~0ull;
        std::uint64_t activity = ~0ull;
        int repeats = 0;
    };
    std::unordered_map<std::uint64_t, PollRecord> polls;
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
// A poll returned `result`; sleeps when nothing has moved since the same
// poll (kind and inputs) returned the same result.
void notePoll(PollKind kind, std::uint64_t inputs, std::uint64_t result);
// The earliest of: next clock tick, next device event, next minute tick.
machine::Nanoseconds nextEventTime();
// Raises "*Break*" for a Ctrl+Break and ends the program when the window
// was closed or the script ran out.
void checkBreakAndQuit(Where where);
// Whether the minute handler is due (and allowed to run now).
bool minuteHandlerDue();
// Sleeps until input or the next event; input is delivered to the machine.
void waitForNextEvent(host::InputDelivery delivery = host::InputDelivery::Deliver);
// Waits until machine time `deadline`, input kept for later (PlayTune, a
// sound playing).
void waitUntil(machine::Nanoseconds deadline, host::InputDelivery delivery);

// Seconds since midnight at machine time `t`, unquantised.
double timeOfDaySeconds(machine::Nanoseconds t);
// Machine time of the first clock tick after `t`.
machine::Nanoseconds nextTickTime(machine::Nanoseconds t);

// In a window, keeps the screen as it is (a message written just before
// the program ends) until a key, a click, a closed window or five seconds,
// so that the user learns why the shell ended. Headless it returns at once.
void holdLastMessage();

// The name of the shell function at `where` ("LoadLinks").
std::string callerName(const Where& where);

// Text at the cursor, used by the operations and the failure report alike.
void putCharacter(std::uint8_t c);
void putLineEnd();

}  // namespace platform
