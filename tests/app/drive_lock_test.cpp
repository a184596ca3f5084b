// The drive lock: held on the drive's folder whatever path names it, the
// holder named only while it lives, and nothing of it left in the drive or
// behind it once released.
#include "app/drive_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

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

}  // namespace
