// The numbered-file operations and the change of the current directory.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

namespace {

using platform::FileTable;
using platform::NumberedFile;

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;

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
    if (file.mode != mode) RaiseFailure(Failure::BadFileMode, where);
    return file;
}

Failure failureOfPathError(platform::PathError error) {
    return error == platform::PathError::BadFileName ? Failure::BadFileName : Failure::PathNotFound;
}

// A name that ends where its file name should be ("C:", "C:\DIR\").
bool lacksFileName(const std::string& name) {
    const char last = name.back();
    return last == '\\' || last == '/' || (name.size() == 2 && last == ':');
}

int openDescriptor(const std::filesystem::path& path, FileMode mode) {
    constexpr mode_t kNewFilePermissions = 0666;
    switch (mode) {
        case FileMode::ForReading:
            return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        case FileMode::ForWriting:
            return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFilePermissions);
        case FileMode::Record:
        case FileMode::Binary: {
            int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFilePermissions);
            // A write-protected file can still be read in these modes.
            if (descriptor < 0 && (errno == EACCES || errno == EROFS)) {
                const int writeError = errno;
                descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (descriptor < 0 && errno == ENOENT) errno = writeError;
            }
            return descriptor;
        }
    }
    return -1;
}

}  // namespace

void OpenFile(const std::string& name, std::int16_t fileNumber, FileMode mode, std::int16_t recordLength,
              Where where) {
    platform::enterOperation(where);
    checkNumber(fileNumber, where);
    if (files().find(fileNumber)) RaiseFailure(Failure::FileAlreadyOpen, where);
    if (mode == FileMode::Record && recordLength < 1) RaiseFailure(Failure::IllegalFunctionCall, where);
    if (name.empty() || lacksFileName(name)) RaiseFailure(Failure::BadFileName, where);

    const platform::DosDrives::Resolved target = platform::runtime().drives->resolve(name);
    if (target.error != platform::PathError::None) RaiseFailure(failureOfPathError(target.error), where);
    if (target.isDirectory) RaiseFailure(Failure::PathFileAccessError, where);
    if (mode == FileMode::ForReading && !target.exists) RaiseFailure(Failure::FileNotFound, where);

    const int descriptor = openDescriptor(target.hostPath, mode);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT && mode == FileMode::ForReading) RaiseFailure(Failure::FileNotFound, where);
        if (error == EISDIR) RaiseFailure(Failure::PathFileAccessError, where);
        RaiseFailure(platform::failureOfHostError(error), where);
    }
    auto file = std::make_unique<NumberedFile>(mode, descriptor);
    file->hostPath = target.hostPath;
    file->created = !target.exists;
    if (mode == FileMode::Record) {
        file->recordLength = recordLength;
        file->records = file->readAt(0, static_cast<std::size_t>(file->sizeBytes()), where);
    }
    files().add(fileNumber, std::move(file));
    platform::noteActivity();
}

void CloseFile(std::int16_t fileNumber, Where where) {
    platform::enterOperation(where);
    checkNumber(fileNumber, where);
    std::unique_ptr<NumberedFile> file = files().take(fileNumber);
    if (!file) return;
    platform::noteActivity();
    if (const int error = file->close()) RaiseFailure(platform::failureOfHostError(error), where);
}

void CloseFile(Where where) {
    platform::enterOperation(where);
    platform::noteActivity();
    // Every file is closed even when one of them fails; the first failure counts.
    int firstError = 0;
    for (int number = FileTable::kLowestNumber; number <= FileTable::kHighestNumber; ++number) {
        std::unique_ptr<NumberedFile> file = files().take(number);
        if (!file) continue;
        const int error = file->close();
        if (firstError == 0) firstError = error;
    }
    if (firstError) RaiseFailure(platform::failureOfHostError(firstError), where);
}

std::string ReadLine(std::int16_t fileNumber, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::ForReading, where);
    int byte = file.byteAt(file.nextOffset, where);
    if (byte < 0) RaiseFailure(Failure::InputPastEndOfFile, where);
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
        line += static_cast<char>(byte);
    }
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
    RaiseFailure(Failure::BadFileMode, where);
}

std::string ReadBytes(std::int16_t fileNumber, std::int16_t count, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::Binary, where);
    if (count < 0) RaiseFailure(Failure::IllegalFunctionCall, where);
    platform::noteActivity();
    std::string bytes = file.readAt(file.nextOffset, static_cast<std::size_t>(count), where);
    file.nextOffset += count;
    return bytes;
}

std::string ReadRecord(std::int16_t fileNumber, std::int32_t recordNumber, std::int16_t count, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::Record, where);
    if (recordNumber < 1 || count < 0) RaiseFailure(Failure::IllegalFunctionCall, where);
    const std::int64_t offset = static_cast<std::int64_t>(recordNumber - 1) * file.recordLength;
    const auto size = static_cast<std::int64_t>(file.records.size());
    std::string bytes(static_cast<std::size_t>(count), '\0');
    if (offset < size) {
        const std::int64_t available = std::min<std::int64_t>(count, size - offset);
        file.records.copy(bytes.data(), static_cast<std::size_t>(available), static_cast<std::size_t>(offset));
    }
    file.recordReadPastEnd = offset + count > size;
    return bytes;
}

void SeekFile(std::int16_t fileNumber, std::int32_t position, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::Binary, where);
    if (position < 1) RaiseFailure(Failure::IllegalFunctionCall, where);
    platform::noteActivity();
    file.nextOffset = position - 1;
}

std::int32_t FilePosition(std::int16_t fileNumber, Where where) {
    platform::enterOperation(where);
    NumberedFile& file = openFileIn(fileNumber, FileMode::Binary, where);
    if (file.nextOffset > std::numeric_limits<std::int32_t>::max()) RaiseFailure(Failure::Overflow, where);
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
    if (error != platform::PathError::None) RaiseFailure(failureOfPathError(error), where);
    platform::noteActivity();
}
