#pragma once
// The shell's failures. A failing platform operation raises FatalFailure;
// the dispatcher catches it, writes the report and ends the program.
#include <source_location>
#include <string>

enum class Failure {
    IllegalFunctionCall,
    Overflow,
    OutOfMemory,
    OutOfStringSpace,
    BadFileNameOrNumber,
    FileNotFound,
    BadFileMode,
    FileAlreadyOpen,
    InputPastEndOfFile,
    BadFileName,
    TooManyFiles,
    PathNotFound,
    PathFileAccessError,
    PermissionDenied,
    DiskFull,
    DiskNotReady,
    DeviceIoError,
    Break,
};

// The message the report writes for a failure, e.g. "File not found".
const char* FailureMessage(Failure failure);

// Where the shell called the operation that failed, from the caller's
// source location: the name of the shell's function.
using Where = std::source_location;

struct FatalFailure {
    Failure failure;
    std::string where;  // the shell function that called the failing operation

    const char* message() const { return FailureMessage(failure); }
};

// Raises the failure. `where` names the shell's calling function.
[[noreturn]] void RaiseFailure(Failure failure, Where where = Where::current());

// The program ends (EndProgram, the window closed, the script ran out); the
// dispatcher closes the files, shuts the host down and ends with the status.
struct ProgramEnd {
    int exitStatus = 0;
};
