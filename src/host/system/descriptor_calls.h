#pragma once
// The calls on open descriptors that a DOS program's files need beyond
// reading (host_files.h): writing at an offset, cutting a file's length,
// its status, its modification time, and folders made, removed and listed
// inside a folder opened beneath a drive's root (beneath_folder.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/system/beneath_folder.h"

namespace host {

// How a file is opened beneath a folder.
enum class OpenWay { Read, Write, ReadWrite, CreateOrEmpty, CreateNew };
// The descriptor of `relative` opened beneath `root`, or minus the host's
// error number. Only plain files are opened (a FIFO or a device would hold
// the program: EACCES); O_NONBLOCK keeps the open itself from waiting.
int openBeneath(const BeneathFolder& root, const std::filesystem::path& relative, OpenWay way);
// Writes all of `bytes` at `offset`; 0, or the host's error number.
int writeAt(int descriptor, std::string_view bytes, std::int64_t offset);
// Sets the file's length; 0, or the host's error number.
int truncateTo(int descriptor, std::int64_t length);

struct DescriptorStatus {
    int error = 0;
    bool isFolder = false;
    bool isPlainFile = false;
    bool writable = false;  // the owner may write it
    std::int64_t sizeBytes = 0;
    std::int64_t modifiedSeconds = 0;  // since the epoch, local time not applied
};
DescriptorStatus statusOf(int descriptor);
// The status of `relative` beneath `root`, without opening it for reading.
DescriptorStatus statusBeneath(const BeneathFolder& root, const std::filesystem::path& relative);
// Sets the modification time (seconds since the epoch); 0, or the error.
int setModifiedTime(int descriptor, std::int64_t seconds);

// mkdirat(2) and unlinkat(2) with AT_REMOVEDIR of `name` in `folder`.
int makeFolderIn(int folder, const std::string& name);
int removeFolderIn(int folder, const std::string& name);

// The entries of a folder (its descriptor stays open), "." and ".."
// left out; `isLink` for a symbolic link, whose target the caller checks.
struct FolderEntry {
    std::string name;
    bool isLink = false;
};
std::vector<FolderEntry> listFolder(int folder);

// Broken-down local time of `seconds` since the epoch, and back.
struct LocalTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
LocalTime localTimeOf(std::int64_t seconds);
std::int64_t secondsOfLocal(const LocalTime& time);

}  // namespace host
