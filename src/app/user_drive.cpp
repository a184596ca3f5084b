/*
 * Works out where the user's drive C: belongs and fills a new drive from a seed folder. The copy
 * grows in a staging folder beside the target and takes the target's name in one rename, so a
 * half-copied drive never stands under that name. The staging folder's name carries the process
 * id, by which a later start tells a dead run's leftovers from a copy still being made.
 */
#include "app/user_drive.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/system/temporary_files.h"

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
    // A folder comes before what is in it, so each parent exists by the time its entries are
    // copied; links to folders are not entered. An error must leave the loop body at once, because
    // a successful increment would clear it.
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = to / it->path().lexically_relative(from);
        const fs::file_status status = it->symlink_status(error);
        if (error) return;
        const fs::perms mode = status.permissions();
        if (fs::is_symlink(status)) {
            fs::copy_symlink(it->path(), target, error);
        } else if (fs::is_directory(status)) {
            fs::create_directory(target, error);
            // A read-only seed folder (0555) becomes 0755 here; without the owner's write bit the
            // files inside could not be created next.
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

// ".drive-c.new-<pid>-": the start of the staging folders' names.
std::string stagingStart(const fs::path& target) {
    std::string start = ".";
    start += target.filename().string();
    start += ".new-";
    return start;
}

// Staging folders of starts that were killed before they finished.
void removeStaleStaging(const fs::path& parent, const fs::path& target) {
    const std::string start = stagingStart(target);
    std::error_code error;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(start)) continue;
        // The search starts behind the prefix, which has dashes of its own. In
        // .drive-c.new-4242-a1B2c3 the prefix takes 13 characters and the dash is at 17, which
        // leaves the 4 digits 4242; without that dash the name is passed over.
        const std::size_t dash = name.find('-', start.size());
        const std::string digits = name.substr(start.size(), dash == std::string::npos ? 0 : dash - start.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid() || host::processRuns(pid)) continue;
        std::error_code ignored;
        // symlink_status does not follow a link, so only a real folder is removed. A failed
        // removal does not stop the loop or the new drive.
        if (fs::is_directory(fs::symlink_status(it->path(), ignored))) fs::remove_all(it->path(), ignored);
    }
}

// The signals that end the program wait while the drive is made, so that
// none leaves a staging folder behind; one that came meanwhile ends the
// program once the folder is gone.
class EndSignalsHeld {
public:
    EndSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~EndSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    sigset_t before_{};
};

}  // namespace

fs::path userDriveFolder(const char* xdgDataHome, const char* home) {
    fs::path data;
    // A relative XDG_DATA_HOME is passed over as if unset. With HOME=/home/u the result is then
    // /home/u/.local/share/tessarin/drive-c.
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

    // Absolute, because a bare name such as d has an empty parent path. The staging folder goes
    // into this same parent, since rename cannot move a folder to another file system.
    const fs::path parent = fs::absolute(target, error).parent_path();
    fs::create_directories(parent, error);
    if (error) return failure("cannot make", parent, error);
    removeStaleStaging(parent, target);
    const EndSignalsHeld held;
    std::string pattern = (parent / (stagingStart(target) + std::to_string(::getpid()) + "-XXXXXX")).string();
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
    // After a successful rename nothing is left under this name and this does nothing; otherwise
    // it clears the copy while the signals are still held.
    fs::remove_all(staging, ignored);
    return message;
}

}  // namespace app
