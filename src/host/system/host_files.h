#pragma once
// Host files by descriptor, and this process replaced by a program: the
// POSIX calls behind the platform's numbered files and ReplaceProgram.
// Files are written through host/system/replaced_file.h.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/common/result.h"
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

// Reads from `offset` until `into` is full or the file ends, retrying
// interrupted reads. Returns the bytes read, or -1 with errno set.
std::int64_t readAt(int descriptor, std::string& into, std::int64_t offset);
// Writes all of `text`, retrying interrupted and partial writes. A write
// that puts no byte and gives no error fails too (EIO): nothing would ever go.
Result<void> writeAll(int descriptor, std::string_view text);
// Closes a file opened for reading.
void closeFile(int descriptor);
// The size of the open file; 0 when it cannot be had.
std::int64_t sizeOf(int descriptor);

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
