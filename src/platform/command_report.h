#pragma once
// What the user learns of a command that did not go well: one line on
// standard error, which names the file and line the command came from when
// the shell read it from one (a link), the command and what went wrong; the
// same in the window's title until the next key or click, and a program end
// before that keeps the window open for it. A link's command that the
// interpreter could not start (not found: status 127; not executable: 126)
// also keeps the interpreter's message on the screen until a key, a click
// or five seconds. Internal to platform/.
#include <string>
#include <string_view>

namespace platform {

class Runtime;

// The interpreter's statuses for a program it could not start.
constexpr int kCommandNotFound = 127;
constexpr int kCommandNotExecutable = 126;

// What a command wrote, kept as its output passes.
class CommandOutput {
public:
    void take(std::string_view bytes);
    // The last line that holds anything but blanks, without its line end.
    std::string lastLine() const;
    // Its lines that hold more than blanks, trimmed, joined by "; " (about
    // the first 512 characters).
    std::string joinedLines() const;

private:
    std::string current_;
    std::string last_;
    std::string joined_;
};

// The shell read `line` from line `number` of the file `dosPath`.
void noteLineOrigin(Runtime& r, const std::string& line, const std::string& dosPath, const std::string& hostPath,
                    int number);

// `commandLine` ended with `exitStatus`, its output ending in `lastLine`.
void reportCommandEnd(Runtime& r, const std::string& commandLine, int exitStatus, const std::string& lastLine);

// Ends the notice of a failed command once the user typed or clicked.
void expireCommandNotice(Runtime& r);
// At the program's end: a notice still standing keeps the window (with
// the screen as it is) until a key, a click, a close or a minute.
void holdCommandNotice(Runtime& r);

}  // namespace platform
