#pragma once
// Several files of one folder get their new content in one step: a stop at
// any moment (a kill, a full disk, the machine switched off) leaves all of
// them old or all of them new.
//
//   1. every new content goes to a temporary file of its own beside its
//      target (".7.lnk.4711-3.new", host/system/replaced_file.h), which is
//      saved to the disk;
//   2. a journal naming each temporary file and its target takes its place
//      in the folder, through a replacement of its own: from the moment it
//      is there, the change counts as made;
//   3. the temporary files are renamed over their targets, the folder is
//      saved, and the journal goes.
//
// A stop before step 2 leaves temporary files the next finishFileSet
// removes; a stop after it leaves a journal the next finishFileSet carries
// out to its end. Only the files' own folder holds the journal, so the
// change is finished by whoever reads the folder next, not by luck.
//
// Everything is done beneath the drive's root (host/system/beneath_folder.h):
// the folder, every file written and every name of a journal resolve inside
// it, and nothing is created before that is known.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/common/result.h"
#include "host/system/file_set_journal.h"

namespace host {

struct NewFileContent {
    std::filesystem::path target;  // every target in the same folder
    std::string bytes;
};

// A change whose journal is in place: it is made, or will be.
struct CommittedFileSet {
    // A rename that failed after the commit: the change is finished by the
    // next finishFileSet.
    std::optional<HostFailure> unfinished;
};

// Gives every target, a file below `root`, its new content as above. A
// target (or the file a link of it leads to) outside the targets' folder is
// refused with EXDEV before anything is written. A failure (before the
// journal is in place) leaves every target as it was and no file behind.
Result<CommittedFileSet> replaceFileSet(const std::filesystem::path& root, const std::vector<NewFileContent>& files);

// What finishFileSet did.
struct FileSetFinish {
    int error = 0;             // the host's error number of a step that failed
    bool journalLeft = false;  // a journal stays in the folder, not carried out
    std::string notice;        // one line on what was left and why; empty when all went well
};

// Finishes what a stopped replaceFileSet left in `folder`, below `root`:
// the renames of a journal that is there, and the removal of temporary
// files no journal names. A journal that is refused or cannot be read or
// carried out is left with the temporary files as they are, and the notice
// says why. A folder that does not exist has nothing to finish; one that
// leads off the drive is left untouched.
FileSetFinish finishFileSet(const std::filesystem::path& root, const std::filesystem::path& folder);

}  // namespace host
