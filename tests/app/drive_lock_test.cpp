// The drive lock: held on the drive's folder whatever path names it, the
// holder named only while it lives, and nothing of it left in the drive or
// behind it once released; what killed runs and an earlier version left
// is cleared at the start, and nothing of anyone else's.
#include "app/drive_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/saved_variable.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class DriveLockTest : public ::testing::Test {
protected:
    DriveLockTest() : base_(test::makeTempFolder("drive-lock")) {
        fs::create_directories(drive_);
        fs::create_directories(runtime_);
        fs::create_directory_symlink(drive_, base_ / "other-path");
    }
    ~DriveLockTest() override { fs::remove_all(base_); }

    // The one file a holder keeps, or an empty path when there is none.
    fs::path holderFile() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(runtime_)) return entry.path();
        return {};
    }

    fs::path base_;
    fs::path drive_ = base_ / "drive";
    fs::path runtime_ = base_ / "runtime";
    test::SavedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.string()};
};

TEST_F(DriveLockTest, OneHolderWhateverThePathAndNothingLeftBehind) {
    std::string error;
    std::optional<app::DriveLock> first = app::DriveLock::take(drive_, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(fs::is_empty(drive_)) << "nothing of the lock is in the drive";
    ASSERT_FALSE(holderFile().empty());
    EXPECT_EQ(holderFile().filename().string().rfind("tessarin-drive-", 0), 0u);

    // Another path to the same folder is the same drive.
    EXPECT_FALSE(app::DriveLock::take(base_ / "other-path", error));
    EXPECT_EQ(error, "the drive C: in " + (base_ / "other-path").string() + " is in use by another tessarin (process " +
                         std::to_string(getpid()) + "); one shell runs on a drive at a time");

    // A holder file of a process that is gone names nobody.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    std::ofstream(holderFile(), std::ios::trunc) << gone << "\n";
    EXPECT_FALSE(app::DriveLock::take(drive_, error));
    EXPECT_NE(error.find("is in use by another tessarin (another process)"), std::string::npos) << error;

    // Released, the drive is free again and its holder file is gone.
    first.reset();
    EXPECT_TRUE(holderFile().empty());
    EXPECT_TRUE(app::DriveLock::take(base_ / "other-path", error)) << error;
}

// A process id no process has any longer.
pid_t goneProcess() {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    return gone;
}

// The holder file's name for a drive: its folder's device and inode.
std::string holderName(const fs::path& drive) {
    struct stat info {};
    stat(drive.c_str(), &info);
    char name[80];
    std::snprintf(name, sizeof name, "tessarin-drive-%llx-%llx.pid", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return name;
}

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Without a runtime folder the process ids go to the user's state folder.
// There a run removes the holder files of runs that were killed (their
// process gone, nobody holding them), an earlier version's among them, and
// leaves what is still someone's.
TEST_F(DriveLockTest, LeftoversOfEarlierRunsGoAndNothingElse) {
    const fs::path state = base_ / "state";
    test::SavedVariable noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
    test::SavedVariable stateHome{"XDG_STATE_HOME", state.string()};
    const fs::path holders = state / "tessarin";
    fs::create_directories(holders);
    const std::string gone = std::to_string(goneProcess());
    const std::string living = std::to_string(getppid());
    struct Leftover {
        fs::path file;
        std::string text;
        bool held;  // an flock on it, as a run of an earlier version keeps
        bool stays;
    };
    const Leftover leftovers[] = {
        {holders / "tessarin-drive-1-2.pid", gone + "\n", false, false},
        {holders / "tessarin-drive-1-3.pid", "", false, false},
        {holders / "tessarin-drive-1-4.pid", living + "\n", false, true},
        {holders / "tessarin-drive-1-5.pid", gone + "\n", true, true},
        {holders / "tessarin-drive-00000000000000ab.lock", gone + "\n", false, false},
        {holders / "trusted-notes.pid", gone + "\n", false, true},
    };
    std::vector<int> heldFiles;
    for (const Leftover& leftover : leftovers) {
        std::ofstream(leftover.file) << leftover.text;
        if (!leftover.held) continue;
        heldFiles.push_back(open(leftover.file.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(flock(heldFiles.back(), LOCK_EX), 0);
    }

    std::string error;
    std::optional<app::DriveLock> lock = app::DriveLock::take(drive_, error);
    ASSERT_TRUE(lock) << error;
    for (const Leftover& leftover : leftovers) EXPECT_EQ(fs::exists(leftover.file), leftover.stays) << leftover.file;
    EXPECT_TRUE(fs::is_empty(drive_));
    EXPECT_TRUE(fs::is_empty(runtime_)) << "no runtime folder is named";

    // At the end a file that names another living process is no longer this
    // run's and stays; the run's own goes.
    const fs::path own = holders / holderName(drive_);
    ASSERT_EQ(contentsOf(own), std::to_string(getpid()) + "\n");
    std::ofstream(own, std::ios::trunc) << living << "\n";
    lock.reset();
    EXPECT_EQ(contentsOf(own), living + "\n");
    lock = app::DriveLock::take(drive_, error);
    ASSERT_TRUE(lock) << error;
    lock.reset();
    EXPECT_FALSE(fs::exists(own));
    for (int held : heldFiles) close(held);
}

// What an earlier version's lock file in the drive looks like decides: only
// a plain file holding a process id, held by nobody, is removed.
TEST_F(DriveLockTest, OnlyTheOldLockFileItselfLeavesTheDrive) {
    const fs::path old = drive_ / ".tessarin.lock";
    const std::string gone = std::to_string(goneProcess());
    struct Case {
        const char* what;
        std::string text;
        bool held;
        bool stays;
    };
    const Case cases[] = {
        {"a process id", gone + "\n", false, false},
        {"a process id without a line end", gone, false, false},
        {"held by a running earlier version", gone + "\n", true, true},
        {"the user's own text", "notes\n", false, true},
        {"empty", "", false, true},
        {"a process id and more", gone + "\n" + gone + "\n", false, true},
    };
    for (const Case& c : cases) {
        std::ofstream(old, std::ios::trunc) << c.text;
        const int held = c.held ? open(old.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.held) {
            ASSERT_EQ(flock(held, LOCK_EX), 0);
        }
        std::string error;
        ASSERT_TRUE(app::DriveLock::take(drive_, error)) << error;
        EXPECT_EQ(fs::exists(old), c.stays) << c.what;
        if (held >= 0) close(held);
    }
    // A symbolic link of that name is the user's, wherever it leads.
    fs::remove(old);
    std::ofstream(base_ / "elsewhere") << gone << "\n";
    fs::create_symlink(base_ / "elsewhere", old);
    std::string error;
    ASSERT_TRUE(app::DriveLock::take(drive_, error)) << error;
    EXPECT_TRUE(fs::is_symlink(old));
    EXPECT_TRUE(fs::exists(base_ / "elsewhere"));
}

}  // namespace
