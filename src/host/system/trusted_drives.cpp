/*
 * Records each drive as a file whose name is the identity folderIdentity computes, so a lookup
 * checks one file's type and reads no contents. isTrustedDrive and trustDrive both compute that
 * name afresh from the folder on disk, so they must keep sharing one format. Only trustDrive
 * writes.
 */
#include "host/system/trusted_drives.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <system_error>

#include "host/system/state_folder.h"
#include "host/system/replaced_file.h"

namespace host {

namespace fs = std::filesystem;

namespace {

std::string hex(unsigned long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", value);
    return text;
}

}  // namespace

fs::path trustedDrivesFolder(const std::function<const char*(const char*)>& getVariable) {
    const fs::path state = userStateFolder(getVariable);
    return state.empty() ? state : state / "trusted-drives";
}

std::string folderIdentity(const fs::path& folder) {
    struct statx info {};
    // Links are followed here, so a link to a folder yields the identity of the folder itself.
    if (::statx(AT_FDCWD, folder.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0 ||
        !S_ISDIR(info.stx_mode))
        return {};
    // The shift keeps the halves apart: major 8, minor 1 gives 0x800000001, written "800000001".
    const unsigned long long device = (static_cast<unsigned long long>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    std::string identity = hex(device);
    identity += '-';
    identity += hex(info.stx_ino);
    // Without a birth time a new folder on a reused inode cannot be told
    // from the old one; the file systems of today's desktops keep it.
    if (info.stx_mask & STATX_BTIME) {
        identity += '-';
        identity += hex(static_cast<unsigned long long>(info.stx_btime.tv_sec));
        identity += '.';
        identity += hex(info.stx_btime.tv_nsec);
    }
    return identity;
}

bool isTrustedDrive(const fs::path& store, const fs::path& drive) {
    const std::string identity = folderIdentity(drive);
    if (store.empty() || identity.empty()) return false;
    std::error_code error;
    // The entry itself must be a regular file: a link under that name is not followed and does not
    // count. A missing entry gives false, without a throw.
    return fs::is_regular_file(fs::symlink_status(store / identity, error));
}

std::string trustDrive(const fs::path& store, const fs::path& drive) {
    const std::string identity = folderIdentity(drive);
    if (identity.empty()) return drive.string() + " is no folder";
    if (store.empty()) return "HOME is not set, so there is no state folder to keep it in";
    std::error_code error;
    fs::create_directories(store, error);
    if (error) return "cannot make " + store.string() + ": " + error.message();
    const fs::path entry = store / identity;
    // The path is content only, never compared by isTrustedDrive; recording the same folder again
    // replaces its entry.
    const Result<void> written = replaceFile(entry, "drive=" + fs::absolute(drive, error).string() + "\n");
    if (!written) return "cannot write " + entry.string() + ": " + written.failure().what();
    return {};
}

}  // namespace host
