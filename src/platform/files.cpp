// The numbered-file operations and the change of the current directory.
#include <cerrno>
#include <limits>

#include "host/system/host_files.h"
#include "platform/command_report.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

namespace {

using platform::FileTable;
using platform::NumberedFile;

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
// The longest text the shell can hold; a longer line is "Out of string space".
constexpr std::size_t kLongestText = 32767;

FileTable& files() { return *platform::runtime().files; }

void checkNumber(std::int16_t fileNumber, Where where) {
    if (fileNumber < FileTable::kLowestNumber || fileNumber > FileTable::kHighestNumber)
        RaiseFailure(Failure::BadFileNameOrNumber, where);
}

NumberedFile& openFile(std::int16_t fileNumber, Where where) {
    NumberedFile* file = files().find(fileNumber);
    if (!file) RaiseFailure(Failure::BadFileNameOrNumber, where);
    return *file;
}

NumberedFile& openFileIn(std::int16_t fileNumber, FileMode mode, Where where) {
    NumberedFile& file = openFile(fileNumber, where);
    if (file.mode != mode) file.raise(Failure::BadFileMode, where);
    return file;
}

// A name that ends where its file name should be ("C:", "C:\DIR\").
bool lacksFileName(const std::string& name) {
    const char last = name.back();
    return last == '\\' || last == '/' || (name.size() == 2 && last == ':');
}

// Opens an existing file for reading, or returns -1 with errno set. Only
// regular files are read (host::openForReading says why).
int openForReading(const std::filesystem::path& path, Where where) {
    const host::OpenedForReading opened = host::openForReading(path);
    if (opened.notRegular) RaiseFailure(Failure::PathFileAccessError, where);
    errno = opened.error;
    return opened.descriptor;
}

void openNumberedFile(const std::string& name, std::int16_t fileNumber, FileMode mode, std::int16_t recordLength,
                      Where where) {
    checkNumber(fileNumber, where);
    if (files().find(fileNumber)) RaiseFailure(Failure::FileAlreadyOpen, where);
    if (mode == FileMode::Record && recordLength < 1) RaiseFailure(Failure::IllegalFunctionCall, where);
    if (name.empty() || lacksFileName(name)) RaiseFailure(Failure::BadFileName, where);

    const platform::DosDrives::Resolved target = platform::runtime().drives->resolve(name);
    if (target.error != platform::PathError::None) RaiseFailure(failureOfPathError(target.error), where);
    if (target.isDirectory) RaiseFailure(Failure::PathFileAccessError, where);
    // Reading never creates a file: a missing font is not found, and a
    // missing binary file reads as empty.
    if ((mode == FileMode::ForReading || mode == FileMode::Record) && !target.exists)
        RaiseFailure(Failure::FileNotFound, where);

    // A file gets its new content as a whole through a replacement; an
    // existing device or FIFO is written in place.
    host::ReplacedFile replacement;
    int descriptor = -1;
    if (mode == FileMode::ForWriting) {
        replacement = platform::openReplacement(name, target.hostPath, true, where);
        descriptor = replacement.descriptor();
    } else if (target.exists) {
        descriptor = openForReading(target.hostPath, where);
    }
    if (descriptor < 0 && target.exists && mode != FileMode::ForWriting) {
        const int error = errno;
        // A binary file that vanished since the lookup reads as a missing one.
        if (error != ENOENT || mode != FileMode::Binary) {
            if (error == ENOENT) RaiseFailure(Failure::FileNotFound, where);
            RaiseFailure(platform::failureOfHostError(error), where);
        }
    }
    auto file = std::make_unique<NumberedFile>(mode, descriptor);
    file->dosName = name;
    file->hostPath = target.hostPath;
    file->replacement = std::move(replacement);
    if (mode == FileMode::Record) {
        file->recordLength = recordLength;
        file->recordFileBytes = file->sizeBytes();
    }
    files().add(fileNumber, std::move(file));
    platform::noteActivity();
}

}  // namespace

void OpenFile(const std::string& name, std::int16_t fileNumber, FileMode mode, std::int16_t recordLength,
              Where where) {
    platform::enterOperation(where);
    try {
        openNumberedFile(name, fileNumber, mode, recordLength, where);
    } catch (FatalFailure& failure) {
        // The message on standard error names the file.
        failure.dosPath = name;
        failure.hostPath = platform::runtime().drives->hostPathFor(name).string();
        throw;
    }
}

void CloseFile(std::int16_t fileNumber, Where where) {
    platform::enterOperation(where);
    // Any number that is not open, in the table's range or not, is ignored.
    std::unique_ptr<NumberedFile> file = files().take(fileNumber);
    if (!file) return;
    platform::noteActivity();
    if (const int error = file->close()) file->raise(platform::failureOfHostError(error), where);
}

void CloseFile(Where where) {
    platform::enterOperation(where);
    platform::saveAllFiles(where);
}

void platform::saveAllFiles(Where where) {
    platform::noteActivity();
    // Every file is closed even when one of them fails; the first failure counts.
    int firstError = 0;
    std::unique_ptr<NumberedFile> firstFailed;
    for (int number = FileTable::kLowestNumber; number <= FileTable::kHighestNumber; ++number) {
        std::unique_ptr<NumberedFile> file = files().take(number);
        if (!file) continue;
        const int error = file->close();
        if (firstError == 0 && error != 0) {
            firstError = error;
            firstFailed = std::move(file);
        }
    }
    if (firstFailed) firstFailed->raise(platform::failureOfHostError(firstError), where);
}

std::string ReadLine(std::int16_t fileNumber, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::ForReading, where);
    int byte = file.byteAt(file.nextOffset, where);
    if (byte < 0) file.raise(Failure::InputPastEndOfFile, where);
    platform::noteActivity();
    // A line ends at CR (with the LF that follows it) or at the end of the
    // file; an LF on its own is part of the line, as in DOS.
    std::string line;
    for (; byte >= 0; byte = file.byteAt(file.nextOffset, where)) {
        ++file.nextOffset;
        if (byte == kCarriageReturn) {
            if (file.byteAt(file.nextOffset, where) == kLineFeed) ++file.nextOffset;
            break;
        }
        if (line.size() == kLongestText) file.raise(Failure::OutOfStringSpace, where);
        line += static_cast<char>(byte);
    }
    platform::noteLineOrigin(platform::runtime(), line, file.dosName, file.hostPath.string(), ++file.linesRead);
    return line;
}

void WriteLine(std::int16_t fileNumber, const std::string& text, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::ForWriting, where);
    platform::noteActivity();
    file.append(text + "\r\n", where);
}

bool AtEndOfFile(std::int16_t fileNumber, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFile(fileNumber, where);
    switch (file.mode) {
        case FileMode::ForReading: return file.byteAt(file.nextOffset, where) < 0;
        case FileMode::Binary: return file.nextOffset >= file.sizeBytes();
        case FileMode::Record: return file.recordReadPastEnd;
        case FileMode::ForWriting: break;
    }
    file.raise(Failure::BadFileMode, where);
}

std::string ReadBytes(std::int16_t fileNumber, std::int16_t count, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::Binary, where);
    if (count < 0) file.raise(Failure::IllegalFunctionCall, where);
    platform::noteActivity();
    std::string bytes = file.readAt(file.nextOffset, static_cast<std::size_t>(count), where);
    file.nextOffset += count;
    return bytes;
}

std::string ReadRecord(std::int16_t fileNumber, std::int32_t recordNumber, std::int16_t count, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::Record, where);
    if (recordNumber < 1 || count < 0) file.raise(Failure::IllegalFunctionCall, where);
    const std::int64_t offset = static_cast<std::int64_t>(recordNumber - 1) * file.recordLength;
    file.recordReadPastEnd = offset + count > file.recordFileBytes;
    // Records are read where they lie, never the whole file; past its end
    // they are 0 without asking the host.
    if (offset >= file.recordFileBytes) return std::string(static_cast<std::size_t>(count), '\0');
    return file.readAt(offset, static_cast<std::size_t>(count), where);
}

void SeekFile(std::int16_t fileNumber, std::int32_t position, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::Binary, where);
    if (position < 1) file.raise(Failure::IllegalFunctionCall, where);
    platform::noteActivity();
    file.nextOffset = position - 1;
}

std::int32_t FilePosition(std::int16_t fileNumber, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::Binary, where);
    if (file.nextOffset > std::numeric_limits<std::int32_t>::max()) file.raise(Failure::Overflow, where);
    return static_cast<std::int32_t>(file.nextOffset);
}

std::int16_t FreeFileNumber(Where where) {
    platform::enterOperation(where);
    const int number = files().lowestFreeNumber();
    if (number == 0) RaiseFailure(Failure::TooManyFiles, where);
    return static_cast<std::int16_t>(number);
}

void ChangeDirectory(const std::string& path, Where where) {
    platform::enterOperation(where);
    const platform::PathError error = platform::runtime().drives->changeDirectory(path);
    if (error != platform::PathError::None)
        RaiseFileFailure(failureOfPathError(error), path, platform::runtime().drives->hostPathFor(path).string(), where);
    platform::noteActivity();
}
