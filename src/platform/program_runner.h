#pragma once
// How the platform runs programs. One runner is chosen when the machine
// boots and handed to the runtime (RuntimeOptions::programs); RunCommand
// and ReplaceProgram ask it and never know which host they are on. It runs
// a command line through the command interpreter (as a host process, or
// inside this program), puts a host program in the shell's place, and hands
// DOS programs to its DOS runner.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/result.h"
#include "platform/dos_runner.h"

namespace platform {

class DosDrives;

// One command line for the command interpreter.
struct CommandLaunch {
    std::filesystem::path interpreter;  // host path of the command interpreter
    std::string commandLine;
    std::map<std::string, std::string> environment;
    std::filesystem::path workingDirectory;
    const DosDrives* drives = nullptr;  // the shell's drives, as the interpreter is to see them
};

// The shell's side of a running command.
class CommandWatch {
public:
    virtual ~CommandWatch() = default;
    // The command is running (it may write from now on).
    virtual void started() {}
    // What the command wrote, as it comes.
    virtual void output(std::string_view bytes) = 0;
    // Asked between pieces of output while the command runs: true once,
    // when the command is to be asked to end (a closed window, a script
    // with nothing left that could reach it).
    virtual bool shouldEnd() = 0;
};

// How a command line's run ended. A start that failed is the run's
// HostFailure instead (its error() says why), never thrown.
struct CommandRun {
    int exitStatus = 0;       // the interpreter's status, 128 + the signal that ended it
    bool askedToEnd = false;  // it was asked to end (CommandWatch::shouldEnd)
    std::string shellEnds;    // not empty: the line the shell ends with (a DOS program where none can run)
};

// A host program to take the shell's place.
struct HostProgramStart {
    std::vector<std::string> arguments;  // arguments[0] is the program's host path
    std::map<std::string, std::string> environment;
    std::filesystem::path directory;  // the current directory it starts in; empty keeps this one
    std::function<void()> beforeStart;  // the shell's last work, right before the program starts
};

class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Runs the command line to its end; its output goes to `watch`.
    virtual host::Result<CommandRun> runCommand(const CommandLaunch& launch, CommandWatch& watch) = 0;
    // Starts the program in the shell's place. Returns only when it could
    // not, with what kept it from starting.
    virtual host::HostFailure replaceShell(const HostProgramStart& start) = 0;
    // Where DOS programs run.
    virtual DosRunner& dosPrograms() = 0;
};

}  // namespace platform
