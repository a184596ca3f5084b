#pragma once
// Several files of one folder get their new content in one step: a stop at
// any moment (a kill, a full disk, the machine switched off) leaves all of
// them old or all of them new.
//
//   1. every new content goes to a temporary file of its own beside its
//      target (".7.lnk.4711-3.new"), which is saved to the disk;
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
#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct NewFileContent {
    std::filesystem::path target;  // every target in the same folder
    std::string bytes;
};

// The name of the journal in the folder; hidden, and no DOS name the shell
// uses can land on it.
inline constexpr const char* kFileSetJournal = ".tessarin-journal";

struct FileSetResult {
    int error = 0;           // the host's error number, 0 when all went well
    bool committed = false;  // the journal is in place: the change is made, or will be
};

// Gives every target its new content as above. A failure before the
// journal is in place leaves every target as it was and no file behind.
FileSetResult replaceFileSet(const std::vector<NewFileContent>& files);

// Finishes what a stopped replaceFileSet left in `folder`: the renames of a
// journal that is there, and the removal of temporary files no journal
// names. Returns the host's error number, 0 when all went well or there was
// nothing to do (also for a folder that does not exist).
int finishFileSet(const std::filesystem::path& folder);

}  // namespace host
