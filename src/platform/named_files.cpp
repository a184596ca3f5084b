// Operations on whole files and folders by name: whether one exists, and
// replacing one by a copy of another, or several by new texts at once.
#include <unistd.h>

#include <string>

#include "platform/dos_paths.h"
#include "platform/file_replacement.h"
#include "platform/file_set_replacement.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

using platform::DosDrives;

bool FileExists(const std::string& name, Where where) {
    platform::enterOperation(where);
    if (name.empty()) return false;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(name);
    return found.error == platform::PathError::None && found.exists && !found.isDirectory;
}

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
    if (const int error = platform::replaceWithCopy(from.hostPath, to.hostPath))
        RaiseFailure(platform::failureOfHostError(error), where);
}

bool FolderExists(const std::string& name, Where where) {
    platform::enterOperation(where);
    if (name.empty()) return false;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(name);
    return found.error == platform::PathError::None && found.exists && found.isDirectory;
}

bool FolderWritable(const std::string& name, Where where) {
    if (!FolderExists(name, where)) return false;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(name);
    return ::access(found.hostPath.c_str(), W_OK) == 0;
}

std::optional<Failure> ReplaceFiles(const std::vector<FileText>& files, Where where) {
    platform::enterOperation(where);
    const DosDrives& drives = *platform::runtime().drives;
    std::vector<platform::NewFileContent> contents;
    for (const FileText& file : files) {
        if (file.name.empty()) return Failure::BadFileName;
        const DosDrives::Resolved target = drives.resolve(file.name);
        if (target.error != platform::PathError::None) return platform::failureOfPathError(target.error);
        if (target.isDirectory) return Failure::PathFileAccessError;
        // One folder holds the journal that makes the change one step.
        if (!contents.empty() && target.hostPath.parent_path() != contents.front().target.parent_path())
            return Failure::BadFileName;
        contents.push_back({target.hostPath, file.text});
    }
    if (contents.empty()) return std::nullopt;
    platform::noteActivity();
    // A change an earlier run left unfinished comes first: its journal is
    // the one this change would replace.
    if (const int error = platform::finishFileSet(contents.front().target.parent_path()))
        return platform::failureOfHostError(error);
    const platform::FileSetResult result = platform::replaceFileSet(contents);
    if (result.error == 0) return std::nullopt;
    if (!result.committed) return platform::failureOfHostError(result.error);
    // The change counts as made: one more try may get past a passing
    // refusal; otherwise the next start of the shell finishes it.
    if (platform::finishFileSet(contents.front().target.parent_path()) == 0) return std::nullopt;
    RaiseFileFailure(platform::failureOfHostError(result.error), files.front().name,
                     contents.front().target.string(), where);
}

void FinishReplacingFiles(const std::string& folder, Where where) {
    platform::enterOperation(where);
    if (folder.empty()) return;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(folder);
    if (found.error != platform::PathError::None || !found.isDirectory) return;
    if (const int error = platform::finishFileSet(found.hostPath))
        RaiseFileFailure(platform::failureOfHostError(error), folder, found.hostPath.string(), where);
}
