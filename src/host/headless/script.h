#pragma once
// The headless input script: one command a line, '#' starts a comment.
//
//   clock HH:MM:SS[.frac]         the time of day the run starts at; before
//                                 every other command
//   wait SECONDS                  the next action comes this much later
//   move X Y                      pointer to (X, Y) in 640 x 480 coordinates
//   down | up                     left button
//   right-down | right-up         right button
//   click X Y                     move, down, wait 0.1, up, wait 0.1
//   key NAME                      one character, or esc, enter, backspace, tab,
//                                 space, f1-f12, up, down, left, right, home, end,
//                                 pgup, pgdn, insert, delete, ctrl-break; char-HH is
//                                 the character of code HH (hexadecimal), scan-HH
//                                 the key without a character of scan code HH
//   type TEXT                     every character after "type " as a key (UTF-8,
//                                 typed as code page 437; trailing blanks dropped)
//
// A key (of key or type) waits while the keyboard buffer is full, and the
// actions after it with it, so no key is lost to a shell that reads them;
// after a second without room it is typed into the full buffer and lost.
//   screenshot FILE.png [--pointer]
//   quit
//
// Parsing turns the text into a flat list of actions: click and type are
// expanded, so the host only ever runs the simple actions below.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/keyboard.h"
#include "machine/machine_time.h"

namespace host {

enum class PointerInScreenshot { Hidden, AsShown };

struct ScriptAction {
    enum class Kind { Wait, Move, LeftDown, LeftUp, RightDown, RightUp, Key, CtrlBreak, Screenshot, Quit };

    Kind kind = Kind::Wait;
    int line = 0;                       // of the script, for messages
    machine::Nanoseconds delay = 0;     // Wait
    int x = 0, y = 0;                   // Move
    machine::Key key;                   // Key
    std::string file;                   // Screenshot
    PointerInScreenshot pointer = PointerInScreenshot::Hidden;
};

using Script = std::vector<ScriptAction>;

// What a script says about its run besides its actions.
struct ScriptSettings {
    std::optional<double> clockStartSeconds;  // the clock line: seconds since midnight
};

// The actions of `text`; a HostFailure whose message names the line, e.g.
// "script line 7: unknown command 'jump'", when one is wrong. The clock line
// goes into `settings` when given.
Script parseScript(std::string_view text, ScriptSettings* settings = nullptr);

// The most a script may hold: a recorded session of some hours.
constexpr std::size_t kLargestScriptBytes = 8 * 1024 * 1024;

// The text of the script `path`: a regular file, a named pipe or a process
// substitution (/dev/fd/N), or standard input for '-', read whole at once;
// a HostFailure saying why not. A folder or a device is refused rather than
// read as an empty script, and so is a script larger than
// kLargestScriptBytes.
std::string readScriptFile(const std::string& path);

}  // namespace host
