#pragma once
// One home for waiting. The shell's loops poll without pause by design; on
// a modern machine that must not cost a core. Here is the one rule for when
// a polling loop has seen nothing new and may sleep, and what wakes it: the
// machine's change counters (machine/change_counters.h), which the devices
// bump, and the platform's own changes (a file written, a pixel drawn).
// Internal to platform/.
#include <cstdint>
#include <unordered_map>

#include "host/host.h"
#include "machine/machine_time.h"

namespace platform {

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

// The state of the rule: the platform's own changes, and the recent polls
// with the answers they gave.
struct IdleWatch {
    static constexpr int kIdlePolls = 64;
    // Changes of the platform's own (drawing, files, the minute handler).
    std::uint64_t platformChanges = 0;
    // What the polls since the changes `wakesSeen` can be changed by.
    WakeOn pollWakes = WakeOn::Nothing;
    std::uint64_t wakesSeen = ~0ull;
    struct PollRecord {
        std::uint64_t result = ~0ull;
        std::uint64_t seen = ~0ull;
        int repeats = 0;
    };
    std::unordered_map<std::uint64_t, PollRecord> polls;
};

// A change the shell could see: breaks the idle detection of polls.
void noteActivity();
// A poll returned `result`, which only what `wakes` names can change;
// sleeps when nothing has moved since the same poll (kind and inputs)
// returned the same result.
void notePoll(PollKind kind, std::uint64_t inputs, std::uint64_t result, WakeOn wakes);

// Sleeps until what `wakes` names happens, the minute event is due,
// Ctrl+Break is pressed or the program is to end, at most a second; device
// events run on time meanwhile. Input is delivered to the machine.
void waitForNextEvent(WakeOn wakes, host::InputDelivery delivery = host::InputDelivery::Deliver);
// Waits until machine time `deadline`, input kept for later (PlayTune, a
// sound playing).
void waitUntil(machine::Nanoseconds deadline, host::InputDelivery delivery);

}  // namespace platform
