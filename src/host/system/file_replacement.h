#pragma once
// A file opened for writing replaces its old content as a whole. The text
// goes to a new temporary file beside the target; closing puts it on the
// disk and only then renames it over the target. Wherever the program or
// the machine stops, the target holds either its old content or all that
// was written before its close, never a file emptied or cut short by the
// stop.
#include <filesystem>

namespace host {

struct FileReplacement {
    std::filesystem::path target;     // the file that gets the new content
    std::filesystem::path temporary;  // receives the text until the close
};

// Creates the temporary file for `path` (which need not exist; for a link,
// the file it leads to is replaced). An existing target must be writable,
// and the new file gets its permissions. Returns the descriptor of the
// temporary file, or -1 with errno set.
int createReplacement(const std::filesystem::path& path, FileReplacement& replacement);

// Saves the written content down to the disk, closes the descriptor and
// renames the temporary file over the target. Returns the host's error
// number, 0 when all went well; after a failure the target is as it was and
// the temporary file is gone.
int commitReplacement(int descriptor, const FileReplacement& replacement);

// Closes the descriptor and removes the temporary file: the target stays
// as it was.
void discardReplacement(int descriptor, const FileReplacement& replacement);

enum class NewFilePermissions {
    Default,     // what any new file gets
    LikeSource,  // the source's, less the umask
};

// Replaces `target` by a copy of `source`'s bytes in the same way: the
// target holds its old content or the whole copy. A target that exists
// keeps its permissions. Returns the host's error number, 0 when all went
// well; ENOENT when the source cannot be found.
int replaceWithCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                    NewFilePermissions permissions = NewFilePermissions::Default);

}  // namespace host
