/*
 * Wraps POSIX calls on descriptors and paths. A descriptor from openForReading goes to readAt and
 * sizeOf and ends in closeFile; writeAll takes one opened for writing. Failures travel in several
 * forms: a returned error number, a Result, or errno left set, which the caller must read before
 * its next system call.
 */
#include "host/system/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

// Asks the descriptor rather than the path, so the answer belongs to the file that was opened even
// if the name leads elsewhere by now.
bool isRegularFile(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

OpenedForReading openForReading(const std::filesystem::path& path) {
    OpenedForReading opened;
    struct stat info {};
    // A failed stat is not reported here: the open below fails for its own reason and supplies the
    // error number.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        opened.notRegular = true;
        return opened;
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        opened.error = errno;
        return opened;
    }
    if (!isRegularFile(descriptor)) {
        ::close(descriptor);
        opened.notRegular = true;
        return opened;
    }
    opened.descriptor = descriptor;
    return opened;
}

std::int64_t readAt(int descriptor, std::string& into, std::int64_t offset) {
    std::size_t done = 0;
    // With 10 bytes wanted at offset 100 and 4 delivered, the next round asks for 6 at 104. At the
    // end of the file `into` keeps its size, so the caller must go by the returned count.
    while (done < into.size()) {
        const ssize_t got = ::pread(descriptor, into.data() + done, into.size() - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

Result<void> writeAll(int descriptor, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(descriptor, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return systemFailure(errno);
        if (put == 0) return systemFailure(EIO);
        done += static_cast<std::size_t>(put);
    }
    return {};
}

void closeFile(int descriptor) { ::close(descriptor); }

std::int64_t sizeOf(int descriptor) {
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0) return 0;
    return info.st_size;
}

int executableError(const std::filesystem::path& path) { return ::access(path.c_str(), X_OK) == 0 ? 0 : errno; }

int writeAccessError(const std::filesystem::path& folder) { return ::access(folder.c_str(), W_OK) == 0 ? 0 : errno; }

bool enterDirectory(const std::filesystem::path& directory) { return ::chdir(directory.c_str()) == 0; }

void replaceProcess(const ExecVectors& exec) { ::execve(exec.program(), exec.argv(), exec.envp()); }

}  // namespace host
