#pragma once
// The shell's failures. A failing platform operation raises FatalFailure;
// the dispatcher catches it, writes the report and ends the program.
#include <exception>
#include <source_location>
#include <string>
#include <utility>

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
#if defined(__cpp_lib_source_location)
using Where = std::source_location;
#else
// Clang before 15 cannot build std::source_location from GCC's library
// (the fuzz build); its builtins give the same, the bare function name.
struct Where {
    static constexpr Where current(const char* function = __builtin_FUNCTION()) noexcept { return Where{function}; }
    constexpr const char* function_name() const noexcept { return function_; }
    const char* function_ = "";
};
#endif

struct FatalFailure : std::exception {
    FatalFailure(Failure raised, std::string caller) : failure(raised), where(std::move(caller)) {}

    Failure failure;
    std::string where;  // the shell function that called the failing operation
    // The file the operation failed on, when there was one: its DOS name as
    // the shell gave it, and the host path that name stands for (empty when
    // the name reaches no mapped drive). Shown on standard error only.
    std::string dosPath;
    std::string hostPath;
    // Said after the file on standard error, when the message alone would
    // not tell what is wrong with it.
    std::string detail;

    const char* message() const { return FailureMessage(failure); }
    const char* what() const noexcept override { return message(); }
};

// Raises the failure. `where` names the shell's calling function.
[[noreturn]] void RaiseFailure(Failure failure, Where where = Where::current());
// Raises the failure of an operation on the file `dosPath` (host path
// `hostPath`).
[[noreturn]] void RaiseFileFailure(Failure failure, const std::string& dosPath, const std::string& hostPath,
                                   Where where = Where::current());

// The program ends normally (EndProgram, the window closed, the script ran
// out, a program that took the shell's place ended); the dispatcher closes
// the files and shuts the host down, and the process exits with
// `exitStatus`.
struct ProgramEnd : std::exception {
    ProgramEnd() = default;
    explicit ProgramEnd(int status) : exitStatus(status) {}
    const char* what() const noexcept override { return "the program ended"; }
    int exitStatus = 0;
};
