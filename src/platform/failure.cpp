/*
 * Gives failures their message text and throws them as FatalFailure, with the calling function's
 * name worked out from the source location.
 */
#include "platform/failure.h"

#include "platform/runtime.h"

const char* FailureMessage(Failure failure) {
    // There is no default case, so a compiler that checks enum switches can point out a new
    // Failure without a message. The return after the switch serves values outside the
    // enumerators.
    switch (failure) {
        case Failure::IllegalFunctionCall: return "Illegal function call";
        case Failure::Overflow: return "Overflow";
        case Failure::OutOfMemory: return "Out of memory";
        case Failure::OutOfStringSpace: return "Out of string space";
        case Failure::BadFileNameOrNumber: return "Bad file name or number";
        case Failure::FileNotFound: return "File not found";
        case Failure::BadFileMode: return "Bad file mode";
        case Failure::FileAlreadyOpen: return "File already open";
        case Failure::InputPastEndOfFile: return "Input past end of file";
        case Failure::BadFileName: return "Bad file name";
        case Failure::TooManyFiles: return "Too many files";
        case Failure::PathNotFound: return "Path not found";
        case Failure::PathFileAccessError: return "Path/File access error";
        case Failure::PermissionDenied: return "Permission denied";
        case Failure::DiskFull: return "Disk full";
        case Failure::DiskNotReady: return "Disk not ready";
        case Failure::DeviceIoError: return "Device I/O error";
        case Failure::Break: return "*Break*";
    }
    return "Unknown failure";
}

void RaiseFailure(Failure failure, Where where) { throw FatalFailure{failure, platform::callerName(where)}; }

// The constructor takes only the failure and the caller, so the paths are filled in before the
// throw. The detail field stays empty.
void RaiseFileFailure(Failure failure, const std::string& dosPath, const std::string& hostPath, Where where) {
    FatalFailure raised{failure, platform::callerName(where)};
    raised.dosPath = dosPath;
    raised.hostPath = hostPath;
    throw raised;
}
