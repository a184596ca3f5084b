/*
 * Chooses at construction between writing in place and a temporary beside the target, then ends
 * the output once, by commit or discard. An empty writePath_ marks a failed start, and finished_
 * makes whichever ending comes second do nothing, the destructor's discard included.
 */
#include "host/common/replaced_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/common/temporary_files.h"

namespace host {

ReplacedOutput::ReplacedOutput(const std::filesystem::path& target) : target_(target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // A folder of that name cannot be written, and is left as it is.
        if (S_ISDIR(info.st_mode)) {
            errno = EISDIR;
            return;
        }
        writePath_ = target;
        inPlace_ = true;
        return;
    }
    std::filesystem::path temporary;
    // Only the name is kept; the writer opens the file again by its path.
    const int descriptor = createTemporaryBeside(target, temporary);
    if (descriptor < 0) return;
    ::close(descriptor);
    writePath_ = temporary;
}

ReplacedOutput::~ReplacedOutput() { discard(); }

bool ReplacedOutput::commit() {
    if (finished_ || writePath_.empty()) return false;
    finished_ = true;
    if (inPlace_) return true;
    // Reopened because commitTemporary needs a descriptor to sync and close.
    const int descriptor = ::open(writePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // Saved because the clean-up calls may overwrite errno.
        const int error = errno;
        discardTemporary(-1, writePath_);
        errno = error;
        return false;
    }
    const int error = commitTemporary(descriptor, writePath_, target_);
    errno = error;
    return error == 0;
}

void ReplacedOutput::discard() {
    if (finished_ || writePath_.empty()) return;
    finished_ = true;
    if (!inPlace_) discardTemporary(-1, writePath_);
}

}  // namespace host
