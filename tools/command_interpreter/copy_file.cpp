#include "copy_file.h"

#include <cerrno>
#include <cstring>

#include "host/system/file_replacement.h"

namespace command {

namespace {

namespace fs = std::filesystem;

// Writes the new content beside `target` and renames it into place, as the
// shell replaces the files it writes; a new file takes the source's
// permissions.
CopyOutcome replaceAtomically(const fs::path& sourcePath, const fs::path& target) {
    const int error = host::replaceWithCopy(sourcePath, target, host::NewFilePermissions::LikeSource);
    if (error == 0) return {CopyResult::Copied, {}};
    if (error == ENOENT && !fs::exists(sourcePath)) return {CopyResult::SourceNotFound, {}};
    return {CopyResult::WriteFailed, std::strerror(error)};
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
    // Writing stays on the drives, whatever a link at the target says.
    const fs::path written = drives.writeTarget(to.hostPath);
    if (written.empty()) return {CopyResult::WriteFailed, "it is a link that leads off the drive"};
    return replaceAtomically(from.hostPath, written);
}

}  // namespace command
