#include "copy_file.h"

#include <cerrno>
#include <cstring>

#include "host/system/beneath_folder.h"
#include "host/system/replaced_file.h"

namespace command {

namespace {

namespace fs = std::filesystem;

CopyOutcome failedWrite(int error, const fs::path& sourcePath) {
    if (error == ENOENT && !fs::exists(sourcePath)) return {CopyResult::SourceNotFound, {}};
    // Writing stays on the drive, whatever a link at the target says.
    if (error == EXDEV) return {CopyResult::WriteFailed, "it is a link that leads off the drive"};
    return {CopyResult::WriteFailed, std::strerror(error)};
}

// Writes the new content beside `target`, beneath its drive's folder, and
// renames it into place, as the shell replaces the files it writes; a new
// file takes the source's permissions.
CopyOutcome replaceAtomically(const platform::DosDrives& drives, const fs::path& sourcePath, const fs::path& target) {
    const host::BeneathFolder drive(drives.driveFolderOf(target));
    if (!drive.valid()) return failedWrite(drive.error(), sourcePath);
    host::Result<host::ReplacedFile> opened = host::ReplacedFile::openBeneath(drive, target);
    if (!opened) return failedWrite(opened.error(), sourcePath);
    const host::Result<void> copied =
        host::replaceWithCopy(sourcePath, *opened, host::NewFilePermissions::LikeSource);
    if (!copied) return failedWrite(copied.error(), sourcePath);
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
    return replaceAtomically(drives, from.hostPath, to.hostPath);
}

}  // namespace command
