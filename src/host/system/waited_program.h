#pragma once
// A program run and waited for, its output into a log file.
#include <chrono>
#include <filesystem>

#include "host/system/child_process.h"

namespace host {

struct WaitedRun {
    ChildLaunch launch;              // launch.arguments[0] is the program's host path
    std::filesystem::path log;       // its standard output and error
    // Asked to end (SIGTERM) once this has passed, killed 2 s later.
    std::chrono::nanoseconds longestRun = std::chrono::nanoseconds::max();
};

// Starts the program with standard input empty, tied to this process (it
// ends when this one ends, however), and waits for it to end. Meanwhile the
// signals that end a program are passed on to it and noted as ending this
// one (host::endSignal); SIGQUIT is ignored. Returns the errno of a failed
// start, or 0 with `exitStatus` set (the program's, or 128 + the signal that
// ended it) and `endedAfterLongestRun` when it had to be asked to end.
int runAndWait(const WaitedRun& waited, int& exitStatus, bool& endedAfterLongestRun);

}  // namespace host
