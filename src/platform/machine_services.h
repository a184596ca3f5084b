#pragma once
// Keyboard, minute event, tune, process, environment and hardware services.
#include <cstdint>
#include <string>

#include "machine/interrupts.h"
#include "platform/failure.h"

using RegisterSet = machine::RegisterSet;

// --- Keyboard -------------------------------------------------------------------

// "" when no key waits, one character for ordinary keys, character 0 and the
// scan code for keys without a character. Never waits.
std::string ReadKey(Where where = Where::current());
// Until a key waits (it stays in the buffer) or the minute event falls due.
void WaitForKey(Where where = Where::current());

// --- Minute event ----------------------------------------------------------------

using MinuteHandler = void (*)();
// Arms MinuteTick: the handler falls due 60 s after arming and every 60 s
// after that; it runs between two steps of the shell, once for several
// missed ticks, never inside another run of itself or inside RunCommand,
// InputText or PlayTune. Arming again restarts the count.
void StartMinuteTimer(MinuteHandler handler, Where where = Where::current());
// Puts another handler in place of the armed one and keeps the count, so
// the next tick comes when it would have; with none armed it arms.
void ChangeMinuteHandler(MinuteHandler handler, Where where = Where::current());

// --- Start-up ---------------------------------------------------------------------

// The start-up sequence runs between these two. With a quick start its waits
// on the clock pass at once; when it ends the clock is the time of day again.
void StartUpBegins();
void StartUpEnds();

// --- Tunes --------------------------------------------------------------------------

// Plays the notes on the PC speaker and returns when they have sounded.
void PlayTune(const std::string& notes, Where where = Where::current());

// --- Processes and environment ----------------------------------------------------

// COMSPEC (else "\COMMAND.COM") with "/C" and the command line; waits.
void RunCommand(const std::string& commandLine, Where where = Where::current());
// RunCommand for a link's program: while it runs, the window's title names
// the link (`caption`, else the command line) and the pointer shows that the
// desktop waits.
void RunLinkCommand(const std::string& caption, const std::string& commandLine, Where where = Where::current());
// The directory becomes current on its drive; the current drive stays.
void ChangeDirectory(const std::string& path, Where where = Where::current());
// Closes every file and puts the program in place of the shell.
[[noreturn]] void ReplaceProgram(const std::string& fileName, Where where = Where::current());
std::string ReadEnvironment(const std::string& name, Where where = Where::current());

// Whether RunCommand would start a host program (neither a DOS program nor
// an installed helper) from a drive that is not the user's own: the shell
// asks the user before it runs such a command.
bool CommandNeedsConsent(const std::string& commandLine, Where where = Where::current());
enum class Consent {
    Once,    // the next RunCommand of the line may start its host program
    Always,  // the drive is the user's own, in this run and later ones
};
void GrantConsent(const std::string& commandLine, Consent consent, Where where = Where::current());

// --- Hardware ---------------------------------------------------------------------------

std::uint8_t PortRead(std::uint16_t port, Where where = Where::current());
void PortWrite(std::uint16_t port, std::uint8_t value, Where where = Where::current());
void InvokeInterrupt(std::int16_t interruptNumber, const RegisterSet& in, RegisterSet& out,
                     Where where = Where::current());
