// Operations on whole files by name: whether one exists, and replacing one
// by a copy of another.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dos_paths.h"
#include "host/system/host_files.h"
#include "host/system/replaced_file.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

using platform::DosDrives;

// An empty name, a path that does not resolve and a missing file all give None, so the caller
// cannot tell a bad path from an absent file. A directory gives Other.
FileKind FileKindOf(const std::string& name, Where where) {
    platform::enterOperation(where);
    if (name.empty()) return FileKind::None;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(name);
    if (found.error != platform::PathError::None || !found.exists) return FileKind::None;
    std::error_code error;
    // The error code overload does not throw: a file that cannot be examined, such as one removed
    // since it was resolved, counts as Other.
    return std::filesystem::is_regular_file(found.hostPath, error) ? FileKind::Ordinary : FileKind::Other;
}

// The source is checked completely before the target, so when both are bad the failure is the
// source's. A target that does not exist yet is accepted.
void ReplaceFile(const std::string& source, const std::string& target, Where where) {
    platform::enterOperation(where);
    if (source.empty() || target.empty()) RaiseFailure(Failure::BadFileName, where);
    const DosDrives& drives = *platform::runtime().drives;
    const DosDrives::Resolved from = drives.resolve(source);
    if (from.error != platform::PathError::None) RaiseFailure(platform::failureOfPathError(from.error), where);
    if (!from.exists) RaiseFailure(Failure::FileNotFound, where);
    if (from.isDirectory) RaiseFailure(Failure::PathFileAccessError, where);
    const DosDrives::Resolved to = drives.resolve(target);
    if (to.error != platform::PathError::None) RaiseFailure(platform::failureOfPathError(to.error), where);
    if (to.isDirectory) RaiseFailure(Failure::PathFileAccessError, where);

    platform::noteActivity();
    // Opened only after every check has passed, so a refused call leaves the target as it was.
    host::ReplacedFile written = platform::openReplacement(target, to.hostPath, false, where);
    const host::Result<void> copied = host::replaceWithCopy(from.hostPath, written);
    if (!copied) RaiseFileFailure(platform::failureOfHostError(copied.error()), target, to.hostPath.string(), where);
}
