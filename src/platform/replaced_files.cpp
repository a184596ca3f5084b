// Several files of one folder replaced by new texts in one step, and the
// end of such a change that a stop cut short.
#include <string>
#include <vector>

#include "host/system/file_set_replacement.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

using platform::DosDrives;

std::optional<Failure> ReplaceFiles(const std::vector<FileText>& files, Where where) {
    platform::enterOperation(where);
    const DosDrives& drives = *platform::runtime().drives;
    std::vector<host::NewFileContent> contents;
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
    if (const int error = host::finishFileSet(contents.front().target.parent_path()))
        return platform::failureOfHostError(error);
    const host::FileSetResult result = host::replaceFileSet(contents);
    if (result.error == 0) return std::nullopt;
    if (!result.committed) return platform::failureOfHostError(result.error);
    // The change counts as made: one more try may get past a passing
    // refusal; otherwise the next start of the shell finishes it.
    if (host::finishFileSet(contents.front().target.parent_path()) == 0) return std::nullopt;
    RaiseFileFailure(platform::failureOfHostError(result.error), files.front().name,
                     contents.front().target.string(), where);
}

void FinishReplacingFiles(const std::string& folder, Where where) {
    platform::enterOperation(where);
    if (folder.empty()) return;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(folder);
    if (found.error != platform::PathError::None || !found.isDirectory) return;
    if (const int error = host::finishFileSet(found.hostPath))
        RaiseFileFailure(platform::failureOfHostError(error), folder, found.hostPath.string(), where);
}
