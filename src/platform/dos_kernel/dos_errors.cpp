#include "platform/dos_kernel/dos_errors.h"

#include <cerrno>

namespace platform::dos_kernel::error {

std::uint16_t fromHost(int hostError, std::uint16_t missing) {
    switch (hostError) {
    case ENOENT: return missing;
    case ENOTDIR: return kPathNotFound;
    case EEXIST: return kFileExists;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOTEMPTY: return kAccessDenied;
    // A link that leads off the drive, or one that cannot be followed safely.
    case EXDEV:
    case ELOOP: return kAccessDenied;
    default: return kAccessDenied;
    }
}

}  // namespace platform::dos_kernel::error
