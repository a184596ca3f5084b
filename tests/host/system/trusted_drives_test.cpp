// The store of the user's own drives: by the folder's identity, so that a
// copy is a stranger's; one file per drive, so that runs recording drives
// at the same time keep each other's.
#include "host/system/trusted_drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class TrustedDrivesTest : public ::testing::Test {
protected:
    TrustedDrivesTest() : base_(test::makeTempFolder("trusted")), store_(base_ / "state" / "trusted-drives") {}
    ~TrustedDrivesTest() override { fs::remove_all(base_); }

    fs::path drive(const std::string& name) const {
        fs::create_directories(base_ / name / "TESSARIN");
        return base_ / name;
    }

    fs::path base_;
    fs::path store_;
};

TEST_F(TrustedDrivesTest, ATrustedDriveKeepsItsTrustWhereverItMovesAndACopyHasNone) {
    const fs::path mine = drive("mine");
    EXPECT_FALSE(host::isTrustedDrive(store_, mine));
    ASSERT_EQ(host::trustDrive(store_, mine), "");
    EXPECT_TRUE(host::isTrustedDrive(store_, mine));

    const fs::path copy = base_ / "copy";
    fs::copy(mine, copy, fs::copy_options::recursive);
    EXPECT_FALSE(host::isTrustedDrive(store_, copy));
    // Through another path (a link to it), and once moved, it is the same folder.
    fs::create_directory_symlink(mine, base_ / "link");
    EXPECT_TRUE(host::isTrustedDrive(store_, base_ / "link"));
    fs::rename(mine, base_ / "moved");
    EXPECT_TRUE(host::isTrustedDrive(store_, base_ / "moved"));
    // A new folder where the trusted one was is another.
    fs::create_directory(mine);
    EXPECT_FALSE(host::isTrustedDrive(store_, mine));

    // Only folders are drives; without a state folder nothing is trusted.
    EXPECT_NE(host::trustDrive(store_, base_ / "missing"), "");
    EXPECT_FALSE(host::isTrustedDrive({}, base_ / "moved"));
    EXPECT_NE(host::trustDrive({}, copy), "");
}

TEST_F(TrustedDrivesTest, DrivesTrustedAtTheSameTimeAreAllKept) {
    std::vector<fs::path> drives;
    for (int i = 0; i < 8; ++i) drives.push_back(drive("drive" + std::to_string(i)));
    std::vector<std::thread> runs;
    // Each drive twice over, as two runs of the shell could.
    for (int round = 0; round < 2; ++round)
        for (const fs::path& each : drives)
            runs.emplace_back([this, each] { EXPECT_EQ(host::trustDrive(store_, each), ""); });
    for (std::thread& run : runs) run.join();
    for (const fs::path& each : drives) EXPECT_TRUE(host::isTrustedDrive(store_, each)) << each;
    // One entry a drive, and no temporary left beside them.
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(store_)) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries.size(), drives.size());
}

TEST(TrustedDrivesFolder, IsBelowTheStateFolder) {
    const std::map<std::string, const char*> both = {{"XDG_STATE_HOME", "/state"}, {"HOME", "/home/u"}};
    const std::map<std::string, const char*> relative = {{"XDG_STATE_HOME", "state"}, {"HOME", "/home/u"}};
    const std::map<std::string, const char*> none = {};
    auto from = [](const std::map<std::string, const char*>& variables) {
        return host::trustedDrivesFolder([&](const char* name) {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second;
        });
    };
    EXPECT_EQ(from(both), fs::path("/state/tessarin/trusted-drives"));
    EXPECT_EQ(from(relative), fs::path("/home/u/.local/state/tessarin/trusted-drives"));
    EXPECT_EQ(from(none), fs::path());
}

}  // namespace
