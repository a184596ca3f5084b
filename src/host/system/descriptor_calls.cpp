/*
 * Opens, writes, resizes, inspects and lists files and folders by descriptor. A path is resolved
 * through BeneathFolder when it is opened or its status is asked for, and the other calls work on
 * a descriptor or on a name inside an open folder. Errors travel as values copied from errno:
 * positive numbers, a status field, or a negative number where the result is itself a descriptor.
 * The last two functions convert between epoch seconds and local time.
 */
#include "host/system/descriptor_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace host {

int openBeneath(const BeneathFolder& root, const std::filesystem::path& relative, OpenWay way) {
    int flags = O_NONBLOCK;
    switch (way) {
    case OpenWay::Read: flags |= O_RDONLY; break;
    case OpenWay::Write: flags |= O_WRONLY; break;
    case OpenWay::ReadWrite: flags |= O_RDWR; break;
    // No O_TRUNC here: the open would empty the file before its type has been checked.
    case OpenWay::CreateOrEmpty: flags |= O_RDWR | O_CREAT; break;
    case OpenWay::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    const int descriptor = root.open(relative, flags, 0666);
    if (descriptor < 0) return -errno;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        // A failed fstat gives the same error as a file of the wrong kind.
        return -EACCES;
    }
    // Emptied only once it is known to be a plain file beneath the root.
    if (way == OpenWay::CreateOrEmpty && ::ftruncate(descriptor, 0) != 0) {
        // Kept before close, which may set errno itself.
        const int error = errno;
        ::close(descriptor);
        return -error;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

DescriptorStatus statusBeneath(const BeneathFolder& root, const std::filesystem::path& relative) {
    // O_PATH needs no read permission on the file itself and does not wait on a FIFO, yet fstat
    // works on the descriptor.
    const int descriptor = root.open(relative, O_PATH);
    if (descriptor < 0) {
        DescriptorStatus status;
        status.error = errno;
        return status;
    }
    DescriptorStatus status = statusOf(descriptor);
    ::close(descriptor);
    return status;
}

int writeAt(int descriptor, std::string_view bytes, std::int64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write goes on where it stopped: of 10 bytes at offset 100, if 4 were taken, the
        // next call puts 6 bytes at 104.
        const ssize_t put = ::pwrite(descriptor, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        // Without this a call that takes nothing would repeat forever.
        if (put == 0) return EIO;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

int truncateTo(int descriptor, std::int64_t length) {
    return ::ftruncate(descriptor, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

DescriptorStatus statusOf(int descriptor) {
    DescriptorStatus status;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        status.error = errno;
        return status;
    }
    status.isFolder = S_ISDIR(info.st_mode);
    status.isPlainFile = S_ISREG(info.st_mode);
    // Looks at the owner's permission bit alone, not at whether this process may write.
    status.writable = (info.st_mode & S_IWUSR) != 0;
    status.sizeBytes = info.st_size;
    status.modifiedSeconds = info.st_mtim.tv_sec;
    return status;
}

int setModifiedTime(int descriptor, std::int64_t seconds) {
    // The access time stays as it is; the modification time gets whole seconds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return ::futimens(descriptor, times) == 0 ? 0 : errno;
}

int makeFolderIn(int folder, const std::string& name) { return ::mkdirat(folder, name.c_str(), 0777) == 0 ? 0 : errno; }

int removeFolderIn(int folder, const std::string& name) {
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

std::vector<FolderEntry> listFolder(int folder) {
    std::vector<FolderEntry> entries;
    // fdopendir takes the descriptor over: give it a copy of its own.
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened gives an empty list, just as an empty one does.
    if (copy < 0) return entries;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return entries;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        const bool link = ::fstatat(copy, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
        entries.push_back({name, link});
    }
    ::closedir(listing);
    return entries;
}

LocalTime localTimeOf(std::int64_t seconds) {
    const time_t at = static_cast<time_t>(seconds);
    struct tm parts {};
    LocalTime time;
    // A time that cannot be converted gives the defaults of LocalTime, 1980-01-01 00:00:00.
    if (!::localtime_r(&at, &parts)) return time;
    // struct tm counts years from 1900 and months from 0: January 1980 is 80 and 0.
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    return time;
}

std::int64_t secondsOfLocal(const LocalTime& time) {
    struct tm parts {};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    // Lets mktime find out whether daylight saving time applies at that date.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(::mktime(&parts));
}

}  // namespace host
