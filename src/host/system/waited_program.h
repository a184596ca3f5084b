#pragma once
// A program run and waited for, its output into a log file; and a private
// folder for the files of such a run.
#include <filesystem>
#include <string>

#include "host/system/child_process.h"

namespace host {

// Starts the program (launch.arguments[0] is its host path) in
// launch.workingDirectory with standard input empty and its output and
// errors into `log`, and waits for it to end. Meanwhile the signals that end
// a program are passed on to it, and noted as ending this one
// (host::endSignal); SIGQUIT is ignored. Returns the errno of a failed
// start, or 0 with `exitStatus` set: the program's, or 128 + the signal
// that ended it.
int runAndWait(const ChildLaunch& launch, const std::filesystem::path& log, int& exitStatus);

// A new folder only this user can enter, `prefix` and six random characters
// in `parent`; empty with `error` set when it cannot be made.
std::filesystem::path makePrivateFolder(const std::filesystem::path& parent, const std::string& prefix, int& error);

}  // namespace host
