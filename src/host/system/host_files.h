#pragma once
// Host files by descriptor, and this process replaced by a program: the
// POSIX calls behind the platform's numbered files and ReplaceProgram.
// Failures come back as the host's error numbers (errno values).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/system/host_programs.h"

namespace host {

// What opening an existing file for reading gave.
struct OpenedForReading {
    int descriptor = -1;  // -1 when the open failed or the file is no regular one
    int error = 0;        // errno of a failed open
    bool notRegular = false;
};

// Opens an existing file for reading. Only regular files are read: a FIFO
// or a device would hold the program in the open or answer without end.
// They are refused before the open, and after it should one have taken the
// file's place meanwhile; O_NONBLOCK keeps that open from waiting (it
// changes nothing for a regular file).
OpenedForReading openForReading(const std::filesystem::path& path);

// True when `path` names something that exists and is no regular file (a
// device, a FIFO), which is written in place.
bool isSpecialFile(const std::filesystem::path& path);
// Opens such a file for writing; a FIFO without a reader fails at once
// instead of waiting for one. -1 with errno set when it cannot be opened.
int openInPlaceForWriting(const std::filesystem::path& path);

// Reads from `offset` until `into` is full or the file ends, retrying
// interrupted reads. Returns the bytes read, or -1 with errno set.
std::int64_t readAt(int descriptor, std::string& into, std::int64_t offset);
// Writes all of `text`; 0, or the errno of the failed write.
int writeAll(int descriptor, std::string_view text);
// The size of the open file; 0 when it cannot be had.
std::int64_t sizeOf(int descriptor);
// Closes a device or pipe written in place, after putting what was written
// on it when `written` (those that cannot be synchronised answer EINVAL,
// which is no failure). 0, or the errno of what failed.
int syncAndClose(int descriptor, bool written);

// Whether this process may execute the file; 0, or the errno saying why not.
int executableError(const std::filesystem::path& path);
// Whether this process may change what a folder holds; 0, or the errno
// saying why not (EROFS on a read-only drive, EACCES for a protected one).
int writeAccessError(const std::filesystem::path& folder);
// Makes `directory` this process's working directory; false with errno set
// when it cannot be.
bool enterDirectory(const std::filesystem::path& directory);
// Puts the program in place of this process; returns only when that
// failed, with errno set.
void replaceProcess(const ExecVectors& exec);

}  // namespace host
