/*
 * Opens, renames and removes entries by paths relative to an open root descriptor.
 * BeneathFolder::open carries the rest: it asks the kernel, and turns to a walk by hand once the
 * kernel lacks the call, a choice the whole process shares. writePlace, rename and unlink open the
 * parent folder through it and then work on a single name inside that descriptor. relativeOf
 * compares paths as text, and readPlainFile reads from a place that writePlace has found.
 */
#include "host/system/beneath_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace host {

namespace fs = std::filesystem;

namespace {

// As many links as the host itself follows in one resolution.
constexpr int kMostLinks = 40;

// The walk is chosen by a test, or once the kernel has said it has no openat2.
std::atomic<bool> walkChosen{false};

// The system calls take C strings, which end at the first NUL, so the kernel would see a shorter
// path than the one given.
bool holdsNul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
// -1 with errno ENOSYS where the kernel lacks the call.
int openByKernel(int root, const fs::path& relative, int flags, mode_t mode) {
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // openat2 refuses a mode without a creating flag, where open(2) would ignore it.
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        const long descriptor = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
        if (descriptor >= 0) return static_cast<int>(descriptor);
        // EAGAIN means that a rename or mount elsewhere kept the kernel from being sure of a ".."
        // step; asking again settles it.
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
}
#else
int openByKernel(int, const fs::path&, int, mode_t) {
    errno = ENOSYS;
    return -1;
}
#endif

// One component opened as a folder to go on from, its link not followed:
// a link in the way is ELOOP.
int stepInto(int folder, const std::string& name) {
    const int next = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next >= 0) return next;
    const int error = errno;
    struct stat info {};
    // With O_DIRECTORY a link is reported as ENOTDIR, like a plain file, so the entry is looked at
    // again to tell them apart. The first error was saved because this call may overwrite errno.
    errno = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) ? ELOOP : error;
    return -1;
}

// Component by component from the root; ".." goes back up the folders
// opened on the way and never above the root.
int openByWalk(int root, const fs::path& relative, int flags, mode_t mode) {
    std::vector<std::string> names;
    for (const fs::path& part : relative)
        if (!part.empty() && part != ".") names.push_back(part.string());
    // The folders from the root down to the current one, kept open so that ".." is a pop. For
    // "a/b/../c", a and b are opened, b is dropped and c is opened in a. The root is opened anew
    // because the handles close what they hold, and the caller keeps its own descriptor.
    std::vector<FolderHandle> way;
    way.emplace_back(::openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!way.back().valid()) return -1;
    // The last component is kept apart: it gets the caller's flags and may be a file or not exist
    // yet. With no names left, the root itself is opened.
    const std::string last = names.empty() ? "." : names.back();
    if (!names.empty()) names.pop_back();
    for (const std::string& name : names) {
        if (name == "..") {
            if (way.size() == 1) return errno = EXDEV, -1;
            way.pop_back();
            continue;
        }
        FolderHandle next(stepInto(way.back().get(), name));
        if (!next.valid()) return -1;
        way.push_back(std::move(next));
    }
    if (last == ".." && way.size() == 1) return errno = EXDEV, -1;
    return ::openat(way.back().get(), last.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

// The folder part of a relative path, "." when it has none.
fs::path folderOf(const fs::path& relative) {
    // "a/b" gives "a", and "b" gives ".", since an empty path cannot be opened.
    const fs::path parent = relative.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

FolderHandle::~FolderHandle() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// The source is left at -1, so the descriptor is closed by one owner.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    // Without this test, moving a handle onto itself would close the descriptor it is to keep.
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

int readPlainFile(const BeneathFolder::Place& place, std::size_t largest, std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK lets the open of a FIFO return without a writer, and O_NOFOLLOW refuses a link
    // put there since the place was found. Type and size are then asked of the open descriptor, so
    // they belong to the file that is read.
    const int descriptor =
        ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return errno;
    struct stat info {};
    int error = ::fstat(descriptor, &info) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(info.st_mode)) error = EINVAL;
    if (error == 0 && static_cast<std::size_t>(info.st_size) > largest) error = EFBIG;
    // One byte more than allowed tells a file that grew meanwhile.
    bytes.assign(error == 0 ? largest + 1 : 0, '\0');
    std::size_t got = 0;
    while (error == 0 && got < bytes.size()) {
        const ssize_t part = ::read(descriptor, bytes.data() + got, bytes.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) error = errno;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
    }
    ::close(descriptor);
    // With a limit of 10, the buffer holds 11 bytes: 10 read are accepted, 11 mean the file is too
    // large.
    if (error == 0 && got > largest) error = EFBIG;
    // After a failure the caller gets an empty string, not the part read so far.
    bytes.resize(error == 0 ? got : 0);
    return error;
}

// Holds for every BeneathFolder in the process. Choosing Kernel lets the next open try openat2
// again, and ENOSYS switches back to the walk.
void chooseBeneathResolution(BeneathResolution resolution) { walkChosen = resolution == BeneathResolution::Walk; }

BeneathFolder::BeneathFolder(const fs::path& root) {
    if (holdsNul(root)) {
        error_ = EINVAL;
        return;
    }
    handle_ = FolderHandle(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle_.valid()) {
        error_ = errno;
        return;
    }
    std::error_code error;
    givenPath_ = fs::absolute(root, error).lexically_normal();
    // A root named "/games/" ends in an empty filename after normalising; its parent path is
    // "/games". For "/" the parent is "/" again.
    if (!givenPath_.has_filename()) givenPath_ = givenPath_.parent_path();
    realPath_ = fs::canonical(root, error);
    if (error) realPath_ = givenPath_;
}

BeneathFolder::Relative BeneathFolder::relativeOf(const fs::path& path) const {
    if (holdsNul(path)) return {};
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (error) return {};
    // Below the root as it was named, or as the host resolves it.
    for (const fs::path* root : {&givenPath_, &realPath_}) {
        const fs::path inside = absolute.lexically_relative(*root);
        // For the root "/games", "/games/a" gives "a" and "/other" gives "../other", which is
        // outside. The whole first component is compared, so an entry called "..a" still counts as
        // inside.
        if (!inside.empty() && *inside.begin() != "..") return {true, inside};
    }
    return {};
}

int BeneathFolder::open(const fs::path& relative, int flags, mode_t mode) const {
    if (holdsNul(relative) || relative.is_absolute()) return errno = EINVAL, -1;
    const fs::path path = relative.empty() ? fs::path(".") : relative;
    if (!walkChosen) {
        const int opened = openByKernel(descriptor(), path, flags, mode);
        // ENOSYS alone leads to the walk. Other errors, EXDEV among them, are the answer and are
        // not tried a second way.
        if (opened >= 0 || errno != ENOSYS) return opened;
        walkChosen = true;
    }
    return openByWalk(descriptor(), path, flags, mode);
}

FolderHandle BeneathFolder::openFolder(const fs::path& relative) const {
    return FolderHandle(open(relative, O_RDONLY | O_DIRECTORY));
}

BeneathFolder::Place BeneathFolder::writePlace(const fs::path& relative) const {
    Place place;
    fs::path current = relative;
    // Each pass looks at one name and, if it is a link, goes on with its target. Forty links may
    // be followed; if the name reached after them is a link too, the result is ELOOP.
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        const std::string name = current.filename().string();
        // A path ending in "/", "." or ".." names a folder, not an entry to write. The move is
        // spelled out because Place holds a FolderHandle and cannot be copied.
        if (!isPlainName(name)) return place.error = EISDIR, std::move(place);
        FolderHandle folder(open(folderOf(current), O_PATH | O_DIRECTORY));
        if (!folder.valid()) return place.error = errno, std::move(place);
        struct stat info {};
        const bool exists = ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        // ENOENT is no failure: the name may be one that the write will create.
        if (!exists && errno != ENOENT) return place.error = errno, std::move(place);
        if (!exists || !S_ISLNK(info.st_mode)) {
            place.folder = std::move(folder);
            place.name = name;
            place.relative = current;
            return place;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(folder.get(), name.c_str(), target.data(), target.size());
        if (length < 0) return place.error = errno, std::move(place);
        // readlinkat adds no closing NUL, so its length alone marks the end of the target.
        target.resize(static_cast<std::size_t>(length));
        if (fs::path(target).is_absolute()) {
            const Relative inside = relativeOf(target);
            if (!inside.inside) return place.error = EXDEV, std::move(place);
            // open() refuses absolute paths, so the target goes on as a path relative to the root.
            current = inside.path;
        } else {
            // A relative target counts from the link's own folder: "a/save" linking to "../b/save"
            // becomes "a/../b/save". Its ".." is checked when the next pass opens the folder.
            current = folderOf(current) / target;
        }
    }
    place.error = ELOOP;
    return place;
}

int BeneathFolder::rename(const fs::path& from, const fs::path& to) const {
    const std::string fromName = from.filename().string();
    const std::string toName = to.filename().string();
    // Checked before anything is opened: "..", "." or an empty name would not stand for an entry
    // of the opened folder.
    if (!isPlainName(fromName) || !isPlainName(toName)) return EINVAL;
    const FolderHandle fromFolder(open(folderOf(from), O_PATH | O_DIRECTORY));
    if (!fromFolder.valid()) return errno;
    const FolderHandle toFolder(open(folderOf(to), O_PATH | O_DIRECTORY));
    if (!toFolder.valid()) return errno;
    // errno is read before the two handles close, since closing may change it.
    return ::renameat(fromFolder.get(), fromName.c_str(), toFolder.get(), toName.c_str()) == 0 ? 0 : errno;
}

int BeneathFolder::unlink(const fs::path& relative) const {
    const std::string name = relative.filename().string();
    if (!isPlainName(name)) return EINVAL;
    const FolderHandle folder(open(folderOf(relative), O_PATH | O_DIRECTORY));
    if (!folder.valid()) return errno;
    // With flags 0 a folder is not removed, and a link is removed itself, not its target.
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace host
