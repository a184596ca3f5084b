// The user's own drive: where it lives, and the copy that makes it from a
// read-only demo drive.
#include "app/user_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/run_shell.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The two variables are passed in as values, so the cases need no change to the process
// environment, and nullptr stands for an unset one. An absolute XDG_DATA_HOME wins over the home
// folder; failing that, .local/share below home is used. With home null or empty as well, the
// result is the empty path.
TEST(UserDriveFolder, FollowsTheDataFolderOfTheUser) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/data", "/home/a", "/data/tessarin/drive-c"},
        {nullptr, "/home/a", "/home/a/.local/share/tessarin/drive-c"},
        // An empty or relative XDG_DATA_HOME is ignored, as the XDG rules say.
        {"", "/home/a", "/home/a/.local/share/tessarin/drive-c"},
        {"data", "/home/a", "/home/a/.local/share/tessarin/drive-c"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    // A null char pointer must not be streamed, so the failure message prints "(unset)" in its
    // place.
    for (const Case& c : cases)
        EXPECT_EQ(app::userDriveFolder(c.xdgDataHome, c.home), fs::path(c.folder))
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

class MakeDriveTest : public ::testing::Test {
protected:
    // A seed as installed: read-only files, a program among them, read-only folders.
    MakeDriveTest() : base_(test::makeTempFolder("make-drive")), seed_(base_ / "seed") {
        fs::create_directories(seed_ / "TESSARIN" / "desktop");
        std::ofstream(seed_ / "DONT-DEL.ETE") << "C:\\TESSARIN\\\r\n";
        std::ofstream(seed_ / "TESSARIN" / "desktop" / "1.lnk") << "n\r\n";
        std::ofstream(seed_ / "COMMAND.COM") << "#!/bin/sh\n";
        chmod((seed_ / "DONT-DEL.ETE").c_str(), 0444);
        chmod((seed_ / "TESSARIN" / "desktop" / "1.lnk").c_str(), 0444);
        chmod((seed_ / "COMMAND.COM").c_str(), 0555);
        // The folders become read-only last, because a folder with mode 0555 takes no new files
        // from an ordinary user.
        chmod((seed_ / "TESSARIN" / "desktop").c_str(), 0555);
        chmod((seed_ / "TESSARIN").c_str(), 0555);
    }
    ~MakeDriveTest() override {
        // Deleting a file needs write permission on its folder, not on the file. Both folders are
        // therefore opened again first; otherwise remove_all could throw out of this destructor,
        // which ends the test program.
        chmod((seed_ / "TESSARIN").c_str(), 0755);
        chmod((seed_ / "TESSARIN" / "desktop").c_str(), 0755);
        fs::remove_all(base_);
    }
    static fs::perms mode(const fs::path& path) { return fs::status(path).permissions(); }

    fs::path base_;
    fs::path seed_;
};

TEST_F(MakeDriveTest, TheCopyIsTheUsersToChange) {
    // Nothing below base_ / "home" exists yet, so makeDrive has to create the parent folders too.
    const fs::path target = base_ / "home" / ".local" / "share" / "tessarin" / "drive-c";
    ASSERT_EQ(app::makeDrive(seed_, target), "");
    EXPECT_EQ(test::readWholeFile(target / "DONT-DEL.ETE"), "C:\\TESSARIN\\\r\n");
    for (const char* file : {"DONT-DEL.ETE", "TESSARIN/desktop/1.lnk", "COMMAND.COM"})
        EXPECT_NE(mode(target / file) & fs::perms::owner_write, fs::perms::none) << file;
    // The read-only seed folders already have the read and search bits, so all three owner bits
    // are compared; a test for any one of them would pass on an unchanged 0555.
    for (const char* folder : {"TESSARIN", "TESSARIN/desktop"})
        EXPECT_EQ(mode(target / folder) & fs::perms::owner_all, fs::perms::owner_all) << folder;
    // The seed's 0555 and 0444 differ in the execute bit, and the copy has to keep that difference
    // while it adds write permission.
    EXPECT_NE(mode(target / "COMMAND.COM") & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(mode(target / "DONT-DEL.ETE") & fs::perms::owner_exec, fs::perms::none);
    // Nothing of the copy's making is left beside it.
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(target.parent_path())) beside.push_back(entry.path());
    EXPECT_EQ(beside, std::vector<fs::path>{target});
}

TEST_F(MakeDriveTest, OnlyAMissingOrEmptyFolderIsMadeADrive) {
    fs::create_directory(base_ / "empty");
    EXPECT_EQ(app::makeDrive(seed_, base_ / "empty"), "");
    EXPECT_TRUE(fs::is_regular_file(base_ / "empty" / "DONT-DEL.ETE"));

    fs::create_directory(base_ / "used");
    std::ofstream(base_ / "used" / "mine.txt") << "mine";
    EXPECT_EQ(app::makeDrive(seed_, base_ / "used"), (base_ / "used").string() + " is not empty");
    EXPECT_EQ(test::readWholeFile(base_ / "used" / "mine.txt"), "mine");
    EXPECT_FALSE(fs::exists(base_ / "used" / "DONT-DEL.ETE"));

    std::ofstream(base_ / "file") << "x";
    EXPECT_EQ(app::makeDrive(seed_, base_ / "file"), (base_ / "file").string() + " is not a folder");
    // Only the presence of a message is checked here, not its wording.
    EXPECT_NE(app::makeDrive(base_ / "no-seed", base_ / "new"), "");
    EXPECT_FALSE(fs::exists(base_ / "new"));
}

}  // namespace
