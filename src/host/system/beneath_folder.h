#pragma once
// Files opened, renamed and removed beneath a folder (a drive's root): every
// step of the resolution, a symbolic link included, stays below it. A link
// that leads elsewhere inside the folder works; one that leads out of it,
// and any ".." that would, is refused with EXDEV. The kernel checks this
// where the file is opened (openat2 with RESOLVE_BENEATH); where it lacks
// that call, each component is opened in turn without following links, and
// a link in the way is refused (ELOOP).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// An open folder descriptor, closed with it.
class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(int descriptor) : descriptor_(descriptor) {}
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

// A name taken from a file (a journal's line) that may stand for an entry of
// one folder: not empty, not "." or "..", and no '/' or NUL in it.
bool isPlainName(std::string_view name);

// A folder below which everything is resolved.
class BeneathFolder {
public:
    // Opens `root` itself; the links of its own path are followed, as the
    // user named it. valid() is false with error() set when it cannot be.
    explicit BeneathFolder(const std::filesystem::path& root);

    bool valid() const { return handle_.valid(); }
    int error() const { return error_; }
    int descriptor() const { return handle_.get(); }
    // The root as the host resolves it (its links followed).
    const std::filesystem::path& realPath() const { return realPath_; }

    // `path` (absolute, or relative to the working folder) relative to the
    // root; `inside` is false for a path that lies lexically outside it
    // (elsewhere, through "..", or with a NUL in it).
    struct Relative {
        bool inside = false;
        std::filesystem::path path;  // "." for the root itself
    };
    Relative relativeOf(const std::filesystem::path& path) const;

    // Opens `relative` (a path below the root) with the flags and mode of
    // open(2). -1 with errno set: EXDEV for a resolution that would leave
    // the root, ELOOP for a link where links cannot be followed safely.
    int open(const std::filesystem::path& relative, int flags, mode_t mode = 0) const;
    // Opens a folder below the root for reading its entries and saving it.
    FolderHandle openFolder(const std::filesystem::path& relative) const;

    // Where a write to `relative` lands: its folder (opened beneath the
    // root) and the name in it, after the symbolic links the name itself is
    // have been followed by hand, each of them staying below the root (an
    // absolute link that points into the root counts as staying). The name
    // need not exist. error is EXDEV for a place outside the root.
    struct Place {
        int error = 0;
        FolderHandle folder;
        std::string name;
        std::filesystem::path relative;  // folder and name, below the root
    };
    Place writePlace(const std::filesystem::path& relative) const;

    // rename(2) and unlink(2) of entries below the root; the last component
    // is never followed. 0, or the host's error number.
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) const;
    int unlink(const std::filesystem::path& relative) const;

private:
    FolderHandle handle_;
    int error_ = 0;
    std::filesystem::path givenPath_;  // absolute, as it was named
    std::filesystem::path realPath_;
};

// Reads the plain file at a write place whole, for writing it back: at most
// `largest` bytes, EFBIG past them, EINVAL for no plain file (a FIFO or a
// device is not waited on). 0, or the host's error number.
int readPlainFile(const BeneathFolder::Place& place, std::size_t largest, std::string& bytes);

// How names are resolved beneath a folder: by the kernel where it can, or
// component by component (what a kernel without openat2 gets; tests choose
// it to cover that path).
enum class BeneathResolution { Kernel, Walk };
void chooseBeneathResolution(BeneathResolution resolution);

}  // namespace host
