// Several files of one folder replaced by new texts in one step, and the
// end of such a change that a stop cut short.
#include <cerrno>
#include <string>
#include <vector>

#include "host/common/terminal_lines.h"
#include "host/system/file_set_replacement.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

using platform::DosDrives;

namespace {

// What finishing a stopped change in the folder left, said on the terminal
// once in a run however often the folder is read.
host::FileSetFinish finishInFolder(const std::filesystem::path& folder) {
    platform::Runtime& runtime = platform::runtime();
    const host::FileSetFinish finished = host::finishFileSet(runtime.drives->driveFolderOf(folder), folder);
    if (!finished.notice.empty() && runtime.saidNotices.insert(finished.notice).second)
        host::writeTerminalLine(finished.notice);
    return finished;
}

}  // namespace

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
    const std::filesystem::path folder = contents.front().target.parent_path();
    // A change an earlier run left unfinished comes first: its journal is
    // the one this change would replace, and one that stays keeps its place.
    const host::FileSetFinish earlier = finishInFolder(folder);
    if (earlier.journalLeft) return earlier.error != 0 ? platform::failureOfHostError(earlier.error)
                                                       : Failure::PathFileAccessError;
    if (earlier.error != 0) return platform::failureOfHostError(earlier.error);
    const host::Result<host::CommittedFileSet> result = host::replaceFileSet(drives.driveFolderOf(folder), contents);
    if (result && !result->unfinished) return std::nullopt;
    if (!result) {
        // The asking screen says "not saved"; the terminal says why.
        if (result.error() == EXDEV)
            host::writeTerminalLine(folder.string() + ": nothing is saved, as a file of the change is a link that "
                                    "leads out of its folder (or off the drive)");
        return platform::failureOfHostError(result.error());
    }
    // The change counts as made: one more try may get past a passing
    // refusal; otherwise the next start of the shell finishes it.
    const host::FileSetFinish again = finishInFolder(folder);
    if (again.error == 0 && !again.journalLeft) return std::nullopt;
    RaiseFileFailure(platform::failureOfHostError(result->unfinished->error()), files.front().name,
                     contents.front().target.string(), where);
}

void FinishReplacingFiles(const std::string& folder, Where where) {
    platform::enterOperation(where);
    if (folder.empty()) return;
    const DosDrives::Resolved found = platform::runtime().drives->resolve(folder);
    if (found.error != platform::PathError::None || !found.isDirectory) return;
    // A change that cannot be finished is said, and the files are read as
    // they are: the shell starts.
    finishInFolder(found.hostPath);
}
