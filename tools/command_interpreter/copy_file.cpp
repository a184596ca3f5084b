#include "copy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace command {

namespace {

namespace fs = std::filesystem;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Fills `temporaryFd` with the source's bytes and flushes them to disk.
bool copyBytes(int sourceFd, int temporaryFd) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = read(sourceFd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        if (!writeAll(temporaryFd, buffer.data(), static_cast<std::size_t>(got))) return false;
    }
    return fsync(temporaryFd) == 0;
}

CopyOutcome failed(int error) { return {CopyResult::WriteFailed, std::strerror(error)}; }

// Writes the new content beside `target` and renames it into place.
CopyOutcome replaceAtomically(const fs::path& sourcePath, const fs::path& target) {
    int sourceFd = open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (sourceFd < 0) return {CopyResult::SourceNotFound, {}};
    struct stat sourceInfo {};
    fstat(sourceFd, &sourceInfo);

    fs::path folder = target.parent_path();
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temporary = (folder / name).string();
    int temporaryFd = mkostemp(temporary.data(), O_CLOEXEC);
    if (temporaryFd < 0) {
        int error = errno;
        close(sourceFd);
        return failed(error);
    }
    // A replaced file keeps its permissions; a new one takes the source's,
    // less what the umask withholds.
    struct stat targetInfo {};
    mode_t mode;
    if (stat(target.c_str(), &targetInfo) == 0) {
        mode = targetInfo.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = sourceInfo.st_mode & 0777 & ~mask;
    }
    fchmod(temporaryFd, mode);

    bool written = copyBytes(sourceFd, temporaryFd);
    int error = errno;
    close(sourceFd);
    if (close(temporaryFd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return failed(error);
    }
    // The rename itself reaches the disk with the folder's entry.
    int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return {CopyResult::Copied, {}};
}

}  // namespace

CopyOutcome copyFile(const platform::DosDrives& drives, const std::string& source, const std::string& destination) {
    platform::DosDrives::Resolved from = drives.resolve(source);
    if (from.error != platform::PathError::None || !from.exists || from.isDirectory)
        return {CopyResult::SourceNotFound, {}};

    std::string target = destination.empty() ? "." : destination;
    platform::DosDrives::Resolved to = drives.resolve(target);
    if (to.error != platform::PathError::None) return {CopyResult::DestinationNotFound, {}};
    if (to.exists && to.isDirectory) {
        // Into a folder: under the source's own name, found there in any case.
        std::string inside = target;
        if (inside.back() != '\\' && inside.back() != '/' && inside.back() != ':') inside += '\\';
        to = drives.resolve(inside + from.hostPath.filename().string());
        if (to.error != platform::PathError::None || to.isDirectory) return {CopyResult::DestinationNotFound, {}};
    }

    std::error_code ignored;
    if (to.exists && fs::equivalent(from.hostPath, to.hostPath, ignored)) return {CopyResult::OntoItself, {}};
    return replaceAtomically(from.hostPath, to.hostPath);
}

}  // namespace command
