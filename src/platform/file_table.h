#pragma once
// The numbered open files, 1 to 255, each with its mode, record length,
// position and host file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos_paths.h"
#include "platform/dos_services.h"
#include "host/system/replaced_file.h"

namespace platform {

struct NumberedFile {
    NumberedFile(FileMode fileMode, int hostDescriptor) : mode(fileMode), descriptor(hostDescriptor) {}
    ~NumberedFile();
    NumberedFile(const NumberedFile&) = delete;
    NumberedFile& operator=(const NumberedFile&) = delete;

    // `count` bytes from byte `offset` (0-based); bytes beyond the end of the
    // file are 0. Raises "Device I/O error" when the host cannot read.
    std::string readAt(std::int64_t offset, std::size_t count, Where where);
    // The byte at `offset`, or -1 past the end of the file.
    int byteAt(std::int64_t offset, Where where);
    std::int64_t sizeBytes() const;

    // Writes the text to the end of the file, raising the host's failure.
    void append(const std::string& text, Where where);
    // Saves what was written (down to the disk; a file written as a whole
    // then takes the place of its target) and releases the host file.
    // Returns the host's error number, 0 when all went well.
    int close();
    // Releases the host file without saving: a file being replaced keeps
    // its old content, and its temporary goes.
    void discard();

    // Raises a failure of an operation on this file, naming it.
    [[noreturn]] void raise(Failure failure, Where where) const;

    const FileMode mode;
    std::string dosName;             // as the shell opened it
    std::filesystem::path hostPath;  // where that name led
    // -1 for a binary file that does not exist: it reads as empty, and
    // nothing is created by reading it.
    int descriptor;
    // Writing: the replacement whose descriptor this is; the target gets
    // its content on close (a device is written in place).
    host::ReplacedFile replacement;
    bool written = false;
    // A write the host refused: the new content is incomplete, so the target
    // keeps its old content.
    bool writeFailed = false;

    std::int16_t recordLength = 0;
    std::int64_t recordFileBytes = 0;  // record mode: the file's size at the open
    bool recordReadPastEnd = false;

    // Offset of the next byte to read (text reading and binary mode).
    std::int64_t nextOffset = 0;
    int linesRead = 0;  // text reading

private:
    void fillWindow(std::int64_t offset, Where where);

    // Reads go through one window of the file.
    std::string window_;
    std::int64_t windowOffset_ = 0;
};

class FileTable {
public:
    static constexpr int kLowestNumber = 1;
    static constexpr int kHighestNumber = 255;

    FileTable();
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // Closes every open file without saving what the shell did not close
    // itself: the program ends from outside the shell's logic (a signal, a
    // closed window, the end of a script, a failure), and a file still open
    // for writing is incomplete, so its target keeps its old content.
    void discardAll();

    // Null when the number is out of range or not open.
    NumberedFile* find(int number);
    void add(int number, std::unique_ptr<NumberedFile> file);
    // Removes the file from the table; null when it was not open.
    std::unique_ptr<NumberedFile> take(int number);
    // 0 when every number is in use.
    int lowestFreeNumber() const;

private:
    std::array<std::unique_ptr<NumberedFile>, kHighestNumber + 1> files_;
};

// The failure a host error number stands for when a file is used.
Failure failureOfHostError(int error);
// The failure of a DOS path that cannot be resolved.
Failure failureOfPathError(PathError error);

// Closes every open file, saving what was written, as CloseFile without a
// number does but without the checks every operation makes on its entry
// (an end that is under way is not broken off by Ctrl+Break or a closed
// window); raises the first failure, naming its file.
void saveAllFiles(Where where);

// A replacement of the file at `hostPath` (which the DOS name `dosName`
// stands for), resolved beneath its drive's folder where it is opened. A
// link that leads off the drive raises "Permission denied", naming the
// link; any other refusal raises the host's failure, naming the file. With
// `devicesInPlace` a device or FIFO is written where it is.
host::ReplacedFile openReplacement(const std::string& dosName, const std::filesystem::path& hostPath,
                                   bool devicesInPlace, Where where);

}  // namespace platform
