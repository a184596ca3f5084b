#pragma once
// The journal of a change to several files of one folder (see
// file_set_replacement.h), read and checked without changing anything: by
// the replacement that finishes it, and by the drive check that says what
// the next start will do with it.
//
// The journal is pairs of lines, a temporary file's name and its target's,
// and the line "end". It names entries of its own folder only: a name with
// a '/' or a NUL, or one that is no temporary file's, refuses the whole
// journal. So does a journal that is no plain file (a link, a folder, a
// FIFO, a device) or longer than 40 changes can take.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The name of the journal in the folder; hidden, and no DOS name the shell
// uses can land on it.
inline constexpr const char* kFileSetJournal = ".tessarin-journal";

// As many files as a change names at most (the 40 link files).
inline constexpr std::size_t kMostFilesInASet = 40;

struct JournalReading {
    enum class State {
        None,        // no journal in the folder
        Committed,   // written to its end: the change is made once it is carried out
        CutShort,    // not written to its end: no change was committed
        Refused,     // names anything outside its folder, or is no plain file, or is too long
        Unreadable,  // a committed change may be in it, but it could not be read
    };
    struct Renaming {
        std::string temporary;  // names in the folder
        std::string target;
    };
    State state = State::None;
    std::vector<Renaming> renamings;
    int line = 0;     // the line at fault when Refused; 0 for the file as a whole
    std::string why;  // Refused, Unreadable: what is wrong, for a message
};

// Reads the journal of the open folder `folder`; a read the host fails is
// tried again before the journal counts as unreadable.
JournalReading readFileSetJournal(int folder);

// The same for `folder` below the drive's folder `root`, and the content a
// committed change gives its file `target` (nothing when the journal does
// not name it or its temporary file cannot be read): for the drive check.
JournalReading readFileSetJournal(const std::filesystem::path& root, const std::filesystem::path& folder);
std::optional<std::string> pendingContent(const std::filesystem::path& root, const std::filesystem::path& folder,
                                          const JournalReading& reading, const std::string& target);

// One line for the terminal or the drive check: the journal's path, its
// line at fault, what is wrong and what is done about it.
std::string describeJournal(const std::filesystem::path& journal, const JournalReading& reading);

// ".7.lnk.4711-3.new": the name a change gives the temporary file of 7.lnk.
bool isTemporaryName(std::string_view name);

}  // namespace host
