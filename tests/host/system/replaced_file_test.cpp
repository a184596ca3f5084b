// The one write path: a target gets its whole new content or keeps its
// old one, keeps its permissions, is written through a link to the file it
// leads to, and beneath a drive nothing is made outside it; nothing of the
// temporaries is left whatever the outcome.
#include "host/system/replaced_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/leftovers.h"
#include "support/saved_variable.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReplacedFileTest : public ::testing::Test {
protected:
    ReplacedFileTest() : base(test::makeTempFolder("replaced")) {
        setenv("XDG_STATE_HOME", (base / "state").c_str(), 1);
        write(base / "drive" / "old.txt", "old");
        write(base / "outside" / "theirs.txt", "theirs");
    }
    ~ReplacedFileTest() override { fs::remove_all(base); }

    // Nothing of a temporary left: none beside the files, no register entry.
    void expectNothingLeft() const {
        EXPECT_EQ(test::temporariesBelow(base / "drive"), std::vector<fs::path>{});
        EXPECT_EQ(test::temporariesBelow(base / "outside"), std::vector<fs::path>{});
        const fs::path writing = base / "state" / "tessarin" / "writing";
        EXPECT_TRUE(!fs::exists(writing) || fs::is_empty(writing));
    }

    test::SavedVariable state_{"XDG_STATE_HOME"};
    fs::path base;
};

TEST_F(ReplacedFileTest, ATargetGetsItsWholeContentOrKeepsItsOld) {
    const fs::path drive = base / "drive";
    fs::permissions(drive / "old.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("old.txt", drive / "link.txt");
    fs::create_symlink("nowhere.txt", drive / "dangling.txt");
    fs::create_directories(drive / "folder.txt");
    struct Case {
        const char* name;
        fs::path target;
        int error;          // 0 when written
        fs::path holder;    // the file that gets the content
        std::string after;  // the holder's content afterwards
    };
    const Case cases[] = {
        {"a new file", drive / "new.txt", 0, drive / "new.txt", "new"},
        {"an existing file, its permissions kept", drive / "old.txt", 0, drive / "old.txt", "new"},
        {"a link, through to its file", drive / "link.txt", 0, drive / "old.txt", "new"},
        {"a link that leads nowhere, replaced itself", drive / "dangling.txt", 0, drive / "dangling.txt", "new"},
        {"a folder", drive / "folder.txt", EISDIR, drive / "old.txt", "old"},
        {"in a folder that is missing", drive / "missing" / "new.txt", ENOENT, drive / "old.txt", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(drive / "old.txt", "old");
        const host::Result<void> written = host::replaceFile(c.target, "new");
        EXPECT_EQ(written.error(), c.error);
        EXPECT_EQ(read(c.holder), c.after);
        expectNothingLeft();
    }
    EXPECT_TRUE(fs::is_symlink(drive / "link.txt"));
    EXPECT_FALSE(fs::is_symlink(drive / "dangling.txt"));
    EXPECT_EQ(fs::status(drive / "old.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Where the host refuses a step, the target keeps its old content; a device
// written in place says whether everything got there.
TEST_F(ReplacedFileTest, ARefusedStepKeepsTheOldContent) {
    const fs::path file = base / "drive" / "old.txt";
    if (geteuid() != 0) {
        fs::permissions(file, fs::perms::owner_read);
        EXPECT_EQ(host::replaceFile(file, "new").error(), EACCES) << "a protected file is not replaced";
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Dropped before its commit: the old content stays.
    {
        host::Result<host::ReplacedFile> dropped = host::ReplacedFile::open(file);
        ASSERT_TRUE(dropped.ok());
        ASSERT_TRUE(dropped->write("half").ok());
    }
    EXPECT_EQ(read(file), "old");
    if (fs::exists("/dev/full")) {
        host::Result<host::ReplacedFile> full = host::ReplacedFile::open("/dev/full", host::kDevicesInPlace);
        ASSERT_TRUE(full.ok());
        EXPECT_TRUE(full->inPlace());
        EXPECT_EQ(full->write("lost").error(), ENOSPC);
    }
    if (fs::exists("/dev/null")) {
        EXPECT_TRUE(host::replaceFile("/dev/null", "gone", host::kDevicesInPlace).ok());
    }
    expectNothingLeft();
}

// Beneath a drive: a link that leads out of it, at the file or on the way,
// is refused before anything is made, and what is outside stays as it was;
// a link to a device is written where it leads only when asked for.
TEST_F(ReplacedFileTest, BeneathADriveNothingIsMadeOutsideIt) {
    const fs::path drive = base / "drive";
    fs::create_symlink(base / "outside" / "theirs.txt", drive / "away.txt");
    fs::create_symlink("../outside", drive / "out");
    fs::create_symlink("/dev/null", drive / "null.txt");
    fs::create_symlink("old.txt", drive / "inside.txt");
    const host::BeneathFolder root(drive);
    ASSERT_TRUE(root.valid());
    const auto untouched = fs::last_write_time(base / "outside");
    struct Case {
        const char* name;
        fs::path target;
        host::ReplaceOptions options;
        int error;
    };
    const Case cases[] = {
        {"a link out of the drive", drive / "away.txt", {}, EXDEV},
        {"a folder link out of the drive", drive / "out" / "theirs.txt", {}, EXDEV},
        {"a new file through a folder link out", drive / "out" / "new.txt", {}, EXDEV},
        {"a path outside the drive", base / "outside" / "theirs.txt", {}, EXDEV},
        {"a link to a device, not asked for", drive / "null.txt", {}, EXDEV},
        {"a link to a device, written in place", drive / "null.txt", host::kDevicesInPlace, 0},
        {"a link inside the drive", drive / "inside.txt", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::Result<host::ReplacedFile> file = host::ReplacedFile::openBeneath(root, c.target, c.options);
        EXPECT_EQ(file.error(), c.error);
        if (file) {
            ASSERT_TRUE(file->write("new").ok());
            EXPECT_TRUE(file->commit().ok());
        }
        expectNothingLeft();
    }
    EXPECT_EQ(read(base / "outside" / "theirs.txt"), "theirs");
    EXPECT_FALSE(fs::exists(base / "outside" / "new.txt"));
    EXPECT_EQ(fs::last_write_time(base / "outside"), untouched) << "a file was made outside and removed";
    EXPECT_EQ(read(drive / "old.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(drive / "away.txt"));
}

}  // namespace
