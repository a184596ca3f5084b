/*
 * Serves reads of a numbered file from one cached window of it, collects writes in a replacement
 * of the target, and turns host error numbers into the shell's failures. A file ends through
 * close, which saves, or discard, which does not; whichever comes first sets the descriptor to -1,
 * so that the other, and the destructor, then do nothing. The table owns its files until take
 * hands one out, which lets the caller close it and still name it in a failure.
 */
#include "platform/file_table.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <utility>

#include "host/system/host_files.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// ReadLine fetches single bytes through byteAt, so one fill of 65536 bytes spares it a host read
// for each.
constexpr std::size_t kWindowBytes = 64 * 1024;

}  // namespace

void NumberedFile::raise(Failure failure, Where where) const {
    RaiseFileFailure(failure, dosName, hostPath.string(), where);
}

NumberedFile::~NumberedFile() { discard(); }

std::string NumberedFile::readAt(std::int64_t offset, std::size_t count, Where where) {
    // Counts are 16-bit, so one window always holds them.
    assert(count <= kWindowBytes);
    std::string bytes(count, '\0');
    if (count == 0 || offset < 0) return bytes;
    const std::int64_t windowEnd = windowOffset_ + static_cast<std::int64_t>(window_.size());
    // A range that runs past the window's end refills from its own offset, even when its start is
    // cached. In a file of 100 bytes, 10 bytes at offset 95 load a window of 5; these are copied
    // and the other 5 stay 0.
    if (offset < windowOffset_ || offset + static_cast<std::int64_t>(count) > windowEnd) fillWindow(offset, where);
    const std::int64_t available = windowOffset_ + static_cast<std::int64_t>(window_.size()) - offset;
    const auto copied = static_cast<std::size_t>(std::clamp<std::int64_t>(available, 0, static_cast<std::int64_t>(count)));
    std::copy_n(window_.begin() + static_cast<std::ptrdiff_t>(offset - windowOffset_), copied, bytes.begin());
    return bytes;
}

int NumberedFile::byteAt(std::int64_t offset, Where where) {
    if (offset < windowOffset_ || offset >= windowOffset_ + static_cast<std::int64_t>(window_.size()))
        fillWindow(offset, where);
    if (window_.empty()) return -1;
    // The unsigned cast keeps a byte of 255 apart from the -1 that means the end.
    return static_cast<unsigned char>(window_[static_cast<std::size_t>(offset - windowOffset_)]);
}

// The window holds only bytes that are in the file: it is empty past the end.
void NumberedFile::fillWindow(std::int64_t offset, Where where) {
    // Set before the outcome is known, so that with an empty window readAt still subtracts to 0
    // and copies nothing.
    windowOffset_ = offset;
    if (descriptor < 0) {
        window_.clear();
        return;
    }
    window_.assign(kWindowBytes, '\0');
    const std::int64_t got = host::readAt(descriptor, window_, offset);
    if (got < 0) {
        // Saved first, because later calls may change errno. The window is then emptied, or its
        // zeros would pass for file content at the next read.
        const int error = errno;
        window_.clear();
        raise(failureOfHostError(error), where);
    }
    window_.resize(static_cast<std::size_t>(got));
}

std::int64_t NumberedFile::sizeBytes() const {
    return host::sizeOf(descriptor);
}

void NumberedFile::append(const std::string& text, Where where) {
    written = true;
    if (const host::Result<void> put = replacement.write(text); !put) {
        writeFailed = true;
        raise(failureOfHostError(put.error()), where);
    }
}

int NumberedFile::close() {
    if (descriptor < 0) return 0;
    const int closing = std::exchange(descriptor, -1);
    // When writing, the descriptor belongs to the replacement, so only its commit or discard may
    // end it.
    if (mode != FileMode::ForWriting) {
        host::closeFile(closing);
        return 0;
    }
    // append has already raised this failure, so 0 is returned here although the target keeps its
    // old content.
    if (writeFailed) {
        replacement.discard();
        return 0;
    }
    // What was written is on the disk (or the device) when this returns, so
    // that a power-off right after (the shell's switch-off command) loses
    // nothing.
    return replacement.commit().error();
}

void NumberedFile::discard() {
    if (descriptor < 0) return;
    const int discarded = std::exchange(descriptor, -1);
    if (mode == FileMode::ForWriting) replacement.discard();
    else host::closeFile(discarded);
}

FileTable::FileTable() = default;
FileTable::~FileTable() { discardAll(); }

void FileTable::discardAll() {
    for (auto& file : files_) file.reset();
}

NumberedFile* FileTable::find(int number) {
    // Checked before the cast, which would turn a negative number into a huge index.
    if (number < kLowestNumber || number > kHighestNumber) return nullptr;
    return files_[static_cast<std::size_t>(number)].get();
}

void FileTable::add(int number, std::unique_ptr<NumberedFile> file) {
    // A file already in the slot would be destroyed unsaved, so callers make sure with find that
    // the number is free.
    files_.at(static_cast<std::size_t>(number)) = std::move(file);
}

std::unique_ptr<NumberedFile> FileTable::take(int number) {
    if (number < kLowestNumber || number > kHighestNumber) return nullptr;
    // The move leaves the slot null, so the number is free again even when closing the file then
    // fails.
    return std::move(files_[static_cast<std::size_t>(number)]);
}

int FileTable::lowestFreeNumber() const {
    for (int number = kLowestNumber; number <= kHighestNumber; ++number)
        if (!files_[static_cast<std::size_t>(number)]) return number;
    return 0;
}

host::ReplacedFile openReplacement(const std::string& dosName, const std::filesystem::path& hostPath,
                                   bool devicesInPlace, Where where) {
    const host::BeneathFolder drive(runtime().drives->driveFolderOf(hostPath));
    const host::ReplaceOptions options = devicesInPlace ? host::kDevicesInPlace : host::ReplaceOptions{};
    host::Result<host::ReplacedFile> opened = drive.valid() ? host::ReplacedFile::openBeneath(drive, hostPath, options)
                                                            : host::Result<host::ReplacedFile>(host::systemFailure(drive.error()));
    if (opened) return std::move(opened).value();
    if (opened.error() != EXDEV) RaiseFileFailure(failureOfHostError(opened.error()), dosName, hostPath.string(), where);
    // Built by hand because RaiseFileFailure takes no detail.
    FatalFailure refused{Failure::PermissionDenied, callerName(where)};
    refused.dosPath = dosName;
    refused.hostPath = hostPath.string();
    refused.detail = "a link that leads off the drive; the shell writes only on its drives";
    throw refused;
}

Failure failureOfPathError(PathError error) {
    return error == PathError::BadFileName ? Failure::BadFileName : Failure::PathNotFound;
}

Failure failureOfHostError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return Failure::PermissionDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Failure::DiskFull;
        case EMFILE:
        case ENFILE:
            return Failure::TooManyFiles;
        case EIO:
            return Failure::DeviceIoError;
        // Opening for reading turns ENOENT into FileNotFound itself before it asks here.
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
            return Failure::PathNotFound;
        case ENAMETOOLONG:
            return Failure::BadFileName;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return Failure::DiskNotReady;
        // An error number of 0 would also end up here, so callers test for it first.
        default:
            return Failure::PathFileAccessError;
    }
}

}  // namespace platform
