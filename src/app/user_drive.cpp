#include "app/user_drive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kOwnerAll = fs::perms::owner_all;

bool isEmptyFolder(const fs::path& folder, std::error_code& error) {
    return fs::is_directory(folder, error) && fs::is_empty(folder, error);
}

// Copies the tree below `from` into the existing folder `to`.
void copyTree(const fs::path& from, const fs::path& to, std::error_code& error) {
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = to / it->path().lexically_relative(from);
        const fs::file_status status = it->symlink_status(error);
        if (error) return;
        const fs::perms mode = status.permissions();
        if (fs::is_symlink(status)) {
            fs::copy_symlink(it->path(), target, error);
        } else if (fs::is_directory(status)) {
            fs::create_directory(target, error);
            if (!error) fs::permissions(target, mode | kOwnerAll, error);
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(it->path(), target, error);
            if (!error) fs::permissions(target, mode | kOwnerReadWrite, error);
        }
        // Nothing else (a FIFO, a device) belongs on a drive.
        if (error) return;
    }
}

std::string failure(const std::string& what, const fs::path& path, const std::error_code& error) {
    return what + " " + path.string() + ": " + error.message();
}

}  // namespace

fs::path userDriveFolder(const char* xdgDataHome, const char* home) {
    fs::path data;
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute()) data = xdgDataHome;
    else if (home && *home) data = fs::path(home) / ".local" / "share";
    else return {};
    return data / "tessarin" / "drive-c";
}

std::string makeDrive(const fs::path& seed, const fs::path& target) {
    std::error_code error;
    if (!fs::is_directory(seed, error)) return "there is no demo drive to copy (" + seed.string() + ")";
    if (fs::exists(target, error) && !isEmptyFolder(target, error))
        return target.string() + (fs::is_directory(target, error) ? " is not empty" : " is not a folder");

    const fs::path parent = fs::absolute(target, error).parent_path();
    fs::create_directories(parent, error);
    if (error) return failure("cannot make", parent, error);
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".new-XXXXXX";
    std::string pattern = (parent / hidden).string();
    if (!mkdtemp(pattern.data())) return failure("cannot make a folder in", parent, {errno, std::generic_category()});
    const fs::path staging = pattern;
    fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, error);

    copyTree(seed, staging, error);
    std::string message;
    if (error) {
        message = failure("cannot copy the demo drive to", staging, error);
    } else if (std::rename(staging.c_str(), target.c_str()) != 0) {
        // An empty folder is replaced; one that another start of the program
        // has filled meanwhile is kept, and is the user's drive as well.
        const int reason = errno;
        if (!((reason == ENOTEMPTY || reason == EEXIST) && fs::is_directory(target, error)))
            message = failure("cannot make", target, {reason, std::generic_category()});
    }
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return message;
}

}  // namespace app
