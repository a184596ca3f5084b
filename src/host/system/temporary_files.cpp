#include "host/system/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/system/state_folder.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Room for the marks around the target's name within a host name of at
// most 255 bytes.
constexpr std::size_t kLongestNamePart = 200;
constexpr const char* kTemporaryEnd = ".tmp";
// The private folders the program makes (the headless host's, DOSBox's).
constexpr const char* kPrivateFolderPrefixes[] = {"tessarin-headless", "tessarin-dos", "tessarin-window"};

// The temporaries open now, for a signal handler: a slot is taken by
// writing its path and then marking it used, and given back by unmarking
// it; the handler only reads marked slots.
constexpr std::size_t kSlots = 16;
struct Slot {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
    char entry[PATH_MAX] = {};  // in the register; empty when there is none
};
std::array<Slot, kSlots> slots;
// Taking and giving back slots happens on one thread at a time.
std::atomic_flag slotsBusy = ATOMIC_FLAG_INIT;


void remember(const fs::path& temporary, const fs::path& entry) {
    const std::string& text = temporary.native();
    if (text.size() >= PATH_MAX || entry.native().size() >= PATH_MAX) return;
    while (slotsBusy.test_and_set(std::memory_order_acquire)) {}
    for (Slot& slot : slots) {
        if (slot.used.load()) continue;
        std::memcpy(slot.path, text.c_str(), text.size() + 1);
        std::memcpy(slot.entry, entry.c_str(), entry.native().size() + 1);
        slot.used.store(true);
        break;
    }
    slotsBusy.clear(std::memory_order_release);
}

void forget(const fs::path& temporary) {
    while (slotsBusy.test_and_set(std::memory_order_acquire)) {}
    for (Slot& slot : slots)
        if (slot.used.load() && temporary.native() == slot.path) slot.used.store(false);
    slotsBusy.clear(std::memory_order_release);
}

// The register's folder, made when missing; empty when there is no place.
fs::path registerFolder(bool make) {
    const fs::path state = userStateFolder(std::getenv);
    if (state.empty()) return {};
    const fs::path folder = state / "writing";
    std::error_code error;
    if (make) fs::create_directories(folder, error);
    return error ? fs::path() : folder;
}

fs::path registerEntry(const fs::path& folder, pid_t pid, unsigned serial) {
    return folder / (std::to_string(pid) + "-" + std::to_string(serial));
}

// "<pid>-<serial>" as written by registerEntry; 0 for any other name.
pid_t pidOfEntry(const std::string& name) {
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == name.size()) return 0;
    if (name.find_first_not_of("0123456789") != dash ||
        name.find_first_not_of("0123456789", dash + 1) != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
}

// The temporary's own name holds the pid and serial of its entry: only
// such a file is removed, whatever the link was made to say.
bool isTemporaryOf(const fs::path& path, const std::string& entryName) {
    const std::string name = path.filename().string();
    const std::string end = "." + entryName + kTemporaryEnd;
    return name.size() > end.size() + 1 && name.front() == '.' && name.ends_with(end);
}

void removeStaleRegistered() {
    const fs::path folder = registerFolder(false);
    if (folder.empty()) return;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const pid_t pid = pidOfEntry(name);
        // An entry of this process's pid is a dead process's: this one has
        // made none yet.
        if (pid <= 0 || (pid != ::getpid() && processRuns(pid))) continue;
        std::error_code ignored;
        const fs::path temporary = fs::read_symlink(it->path(), ignored);
        if (!ignored && isTemporaryOf(temporary, name) && fs::is_regular_file(fs::symlink_status(temporary, ignored)))
            fs::remove(temporary, ignored);
        fs::remove(it->path(), ignored);
    }
}

// "PREFIX-<pid>-XXXXXX" in the host's temporary folder, for the program's
// own prefixes only.
pid_t pidOfPrivateFolder(const std::string& name) {
    for (const char* prefix : kPrivateFolderPrefixes) {
        const std::string start = std::string(prefix) + "-";
        if (!name.starts_with(start)) continue;
        const std::size_t pidEnd = name.find('-', start.size());
        if (pidEnd == std::string::npos || pidEnd == start.size() || name.size() != pidEnd + 7) return 0;
        const std::string digits = name.substr(start.size(), pidEnd - start.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
        return static_cast<pid_t>(std::strtol(digits.c_str(), nullptr, 10));
    }
    return 0;
}

void removeStalePrivateFolders() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    if (error) return;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const pid_t pid = pidOfPrivateFolder(it->path().filename().string());
        if (pid <= 0 || pid == ::getpid() || processRuns(pid)) continue;
        struct stat info {};
        // Only this user's own folders; a link is not followed.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// The register entry of a temporary: its serial is in the temporary's name.
fs::path entryOf(const fs::path& temporary) {
    const fs::path folder = registerFolder(false);
    if (folder.empty()) return {};
    std::string name = temporary.filename().string();
    if (!name.ends_with(kTemporaryEnd)) return {};
    name.resize(name.size() - std::strlen(kTemporaryEnd));
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? fs::path() : folder / name.substr(dot + 1);
}

}  // namespace

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

unsigned nextTemporarySerial() {
    static std::atomic<unsigned> serial{0};
    return ++serial;
}

TemporaryName registerTemporary(const fs::path& folder, const std::string& targetName) {
    const fs::path place = registerFolder(true);
    const unsigned serial = nextTemporarySerial();
    TemporaryName temporary;
    temporary.name.assign(1, '.').append(targetName, 0, kLongestNamePart);
    temporary.name.append(".").append(std::to_string(::getpid())).append("-").append(std::to_string(serial));
    temporary.name.append(kTemporaryEnd);
    temporary.path = folder / temporary.name;
    const fs::path entry = place.empty() ? fs::path() : registerEntry(place, ::getpid(), serial);
    remember(temporary.path, entry);
    if (!entry.empty()) {
        ::unlink(entry.c_str());
        if (::symlink(temporary.path.c_str(), entry.c_str()) != 0) {
            // A register that cannot take the entry loses only the tidying
            // up of this file after a kill; the write goes on.
        }
    }
    return temporary;
}

// The entry goes first: a signal in between finds the slot and removes
// what is left.
void unregisterTemporary(const fs::path& temporary) {
    const fs::path entry = entryOf(temporary);
    if (!entry.empty()) ::unlink(entry.c_str());
    forget(temporary);
}

void removeTemporariesNow() {
    for (Slot& slot : slots) {
        if (!slot.used.load()) continue;
        ::unlink(slot.path);
        if (slot.entry[0] != '\0') ::unlink(slot.entry);
    }
}

void removeStaleTemporaries() {
    removeStaleRegistered();
    removeStalePrivateFolders();
}

fs::path makePrivateFolder(const std::string& prefix) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) {
        errno = error.value();
        return {};
    }
    std::string pattern = (base / (prefix + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace host
