// DOS paths resolved against a small folder tree standing for drive C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_paths.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::DosDrives;
using platform::PathError;

// Builds a small folder tree in a temporary place, maps its drive subfolder to C: and checks how
// DosDrives turns DOS paths into host paths. Each test runs on a fresh fixture, so a current
// directory set in one never reaches another. The tests first move the current directory with
// changeDirectory and then call resolve or hostPathFor, whose answers for relative paths depend on
// it. The last test sends the whole mapping through a map of strings and rebuilds it from there.
class DosPathsTest : public ::testing::Test {
protected:
    // outside/secret.txt lies next to the drive folder, never inside it.
    DosPathsTest() : base_(test::makeTempFolder("paths")), drive_(base_ / "drive") {
        // MIXED and Mixed differ only in case, so the tree needs a case-sensitive host file
        // system. The folder other lies beside the drive folder and serves as D: in later tests.
        for (const char* folder : {"drive/Tessarin/Desktop", "drive/MIXED", "drive/Mixed", "outside", "other/Sub"})
            fs::create_directories(base_ / folder);
        // Only the presence and the spelling of these files matter. The folders must exist by now,
        // since an ofstream creates none.
        for (const char* file : {"drive/readme.TXT", "drive/Tessarin/Desktop/1.lnk", "outside/secret.txt"})
            std::ofstream(base_ / file) << "x";
        // The link is the one way from the drive folder to secret.txt: following it must work,
        // while climbing with ".." must not get there.
        fs::create_directory_symlink(base_ / "outside", drive_ / "link");
        // Mapped with a small letter but asked for later as both 'C' and 'c', so the case of a
        // drive letter must make no difference.
        drives.mapDrive('c', drive_);
    }
    ~DosPathsTest() override { fs::remove_all(base_); }

    // Declared before drive_, because members are initialised in this order and drive_ is built
    // from base_.
    fs::path base_;
    fs::path drive_;
    DosDrives drives;
};

// Relative rows count from \Tessarin, so the test stops at once if that change fails.
// "..\README.txt", for example, climbs to the root and finds readme.TXT there.
TEST_F(DosPathsTest, ResolvesInsideTheDriveFolder) {
    ASSERT_EQ(drives.changeDirectory("\\tessarin"), PathError::None);
    struct Case {
        const char* dosPath;
        PathError error;
        const char* hostPath;  // below the drive folder; meaningful without error
        // False together with PathError::None is a valid result: the folder exists and only the
        // last name is missing, as for a file about to be created.
        bool exists;
        bool isDirectory;
    };
    // Names found on disk take their case from there and a missing last name stays as written, so
    // "desktop\NewFile.Txt" gives Tessarin/Desktop/NewFile.Txt. A missing name before the last
    // one, or one followed by a backslash, is PathNotFound. An unmapped letter is PathNotFound
    // too, while "1:" is a bad name.
    const std::vector<Case> cases = {
        {"desktop\\1.LNK", PathError::None, "Tessarin/Desktop/1.lnk", true, false},
        {"C:\\TESSARIN\\DESKTOP\\1.lnk", PathError::None, "Tessarin/Desktop/1.lnk", true, false},
        {"/tessarin/desktop/1.lnk", PathError::None, "Tessarin/Desktop/1.lnk", true, false},
        {"c:desktop\\.\\1.lnk", PathError::None, "Tessarin/Desktop/1.lnk", true, false},
        {"..\\README.txt", PathError::None, "readme.TXT", true, false},
        {"desktop\\NewFile.Txt", PathError::None, "Tessarin/Desktop/NewFile.Txt", false, false},
        {"C:", PathError::None, "Tessarin", true, true},
        {".", PathError::None, "Tessarin", true, true},
        {"C:\\", PathError::None, "", true, true},
        {"desktop\\", PathError::None, "Tessarin/Desktop", true, true},
        // An exact match wins; otherwise the first of the matches by byte order.
        {"\\Mixed", PathError::None, "Mixed", true, true},
        {"\\MIXED", PathError::None, "MIXED", true, true},
        {"\\mIxEd", PathError::None, "MIXED", true, true},
        // ".." at the root stays there.
        {"C:\\..\\..\\readme.txt", PathError::None, "readme.TXT", true, false},
        {"..\\..\\..\\secret.txt", PathError::None, "secret.txt", false, false},
        {"\\link\\..\\..\\secret.txt", PathError::None, "secret.txt", false, false},
        {"C:\\..\\..\\etc\\passwd", PathError::PathNotFound, "", false, false},
        // A link the user placed in the drive folder is followed.
        {"\\LINK\\secret.txt", PathError::None, "link/secret.txt", true, false},
        {"nodir\\x", PathError::PathNotFound, "", false, false},
        {"\\readme.txt\\x", PathError::PathNotFound, "", false, false},
        {"newdir\\", PathError::PathNotFound, "", false, false},
        {"D:\\x", PathError::PathNotFound, "", false, false},
        {"", PathError::BadFileName, "", false, false},
        {"a*b", PathError::BadFileName, "", false, false},
        {"what?", PathError::BadFileName, "", false, false},
        {"C:\\a|b\\c", PathError::BadFileName, "", false, false},
        {"a<b", PathError::BadFileName, "", false, false},
        {"say\"", PathError::BadFileName, "", false, false},
        {"tab\there", PathError::BadFileName, "", false, false},
        {"x:y:z", PathError::BadFileName, "", false, false},
        {"1:\\x", PathError::BadFileName, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dosPath);
        DosDrives::Resolved r = drives.resolve(c.dosPath);
        EXPECT_EQ(r.error, c.error);
        if (c.error != PathError::None) continue;
        // Joining drive_ with an empty path would add a trailing separator and compare unequal to
        // drive_, so the root is handled separately.
        EXPECT_EQ(r.hostPath, *c.hostPath ? drive_ / c.hostPath : drive_);
        EXPECT_EQ(r.exists, c.exists);
        EXPECT_EQ(r.isDirectory, c.isDirectory);
    }
}

// Messages name the host path of a file that is not there: as far as the
// directories exist, in their case on disk, then as written.
TEST_F(DosPathsTest, HostPathForAMessage) {
    ASSERT_EQ(drives.changeDirectory("\\tessarin"), PathError::None);
    // In the third row Tessarin takes its case from disk, but from Nowhere on the text is copied,
    // so desktop stays small. Unlike resolve, hostPathFor still gives a path when a folder in the
    // middle is missing.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"C:\\TESSARIN\\DESKTOP\\1.lnk", "Tessarin/Desktop/1.lnk"},
        {"desktop\\41.lnk", "Tessarin/Desktop/41.lnk"},
        {"C:\\tessarin\\Nowhere\\desktop\\1.lnk", "Tessarin/Nowhere/desktop/1.lnk"},
        {"\\readme.txt\\x", "readme.TXT/x"},
        {"C:\\..\\..\\etc\\passwd", "etc/passwd"},
    };
    for (const auto& [dosPath, hostPath] : cases) EXPECT_EQ(drives.hostPathFor(dosPath), drive_ / hostPath) << dosPath;
    // No drive folder stands for these.
    EXPECT_EQ(drives.hostPathFor("D:\\x"), fs::path());
    EXPECT_EQ(drives.hostPathFor("a*b"), fs::path());
}

// The current directory is kept as a DOS path without a trailing backslash, except at the root,
// where it is a single one.
TEST_F(DosPathsTest, CurrentDirectoryKeepsTheCaseFoundOnDisk) {
    EXPECT_EQ(drives.currentDirectory('C'), "\\");
    EXPECT_EQ(drives.changeDirectory("\\tessarin\\DESKTOP\\"), PathError::None);
    EXPECT_EQ(drives.currentDirectory('c'), "\\Tessarin\\Desktop");
    EXPECT_EQ(drives.currentHostDirectory(), drive_ / "Tessarin" / "Desktop");
    EXPECT_EQ(drives.changeDirectory(".."), PathError::None);
    EXPECT_EQ(drives.currentDirectory('C'), "\\Tessarin");

    // Failures leave the current directory as it was.
    EXPECT_EQ(drives.changeDirectory("nodir"), PathError::PathNotFound);
    // A file that exists is still no directory, and gives the same error as a missing name.
    EXPECT_EQ(drives.changeDirectory("\\readme.txt"), PathError::PathNotFound);
    EXPECT_EQ(drives.changeDirectory(""), PathError::BadFileName);
    EXPECT_EQ(drives.currentDirectory('C'), "\\Tessarin");

    // One level deep, the first ".." reaches the root and the other two stay there without an
    // error.
    EXPECT_EQ(drives.changeDirectory("..\\..\\.."), PathError::None);
    EXPECT_EQ(drives.currentDirectory('C'), "\\");
    EXPECT_EQ(drives.currentHostDirectory(), drive_);
}

TEST_F(DosPathsTest, EachDriveHasItsOwnCurrentDirectory) {
    drives.mapDrive('D', base_ / "other");
    ASSERT_EQ(drives.changeDirectory("C:\\TESSARIN"), PathError::None);

    // Without a backslash after the colon the path counts from D:'s own current directory, here
    // still the root. Changing it does not make D: the current drive.
    EXPECT_EQ(drives.changeDirectory("d:sub"), PathError::None);
    EXPECT_EQ(drives.currentDrive(), 'C');
    EXPECT_EQ(drives.currentDirectory('D'), "\\Sub");
    EXPECT_EQ(drives.currentDirectory('C'), "\\Tessarin");
    EXPECT_EQ(drives.currentHostDirectory(), drive_ / "Tessarin");

    // x.txt does not exist, yet hostPath is filled in, which shows that D:'s directory was used
    // while C: is current.
    EXPECT_EQ(drives.resolve("D:x.txt").hostPath, base_ / "other" / "Sub" / "x.txt");
    EXPECT_EQ(drives.resolve("desktop").hostPath, drive_ / "Tessarin" / "Desktop");
    drives.setCurrentDrive('d');
    EXPECT_EQ(drives.resolve("x.txt").hostPath, base_ / "other" / "Sub" / "x.txt");
    EXPECT_EQ(drives.changeDirectory("E:\\"), PathError::PathNotFound);
}

TEST_F(DosPathsTest, MappingTravelsThroughTheEnvironment) {
    drives.mapDrive('D', base_ / "other");
    ASSERT_EQ(drives.changeDirectory("C:\\Tessarin\\Desktop"), PathError::None);
    ASSERT_EQ(drives.changeDirectory("D:\\Sub"), PathError::None);
    drives.setCurrentDrive('D');

    std::map<std::string, std::string> environment;
    drives.exportTo(environment);
    EXPECT_EQ(environment["TESSARIN_DRIVE_C"], drive_.string());
    EXPECT_EQ(environment["TESSARIN_CWD_C"], "\\Tessarin\\Desktop");
    EXPECT_EQ(environment["TESSARIN_CURRENT_DRIVE"], "D");

    // A current directory that vanished in between leaves its drive at the root.
    environment["TESSARIN_CWD_D"] = "\\Gone";
    // The lookup works like getenv, with null for a name that is not set. The pointers lead into
    // the map's strings, so the map must stay unchanged during the import.
    DosDrives copy = DosDrives::importFrom([&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(copy.hostFolder('C'), drive_);
    EXPECT_EQ(copy.hostFolder('D'), base_ / "other");
    EXPECT_FALSE(copy.isMapped('E'));
    EXPECT_EQ(copy.currentDirectory('C'), "\\Tessarin\\Desktop");
    // Only D: falls back to its root; C: keeps its directory and D: remains the current drive.
    EXPECT_EQ(copy.currentDirectory('D'), "\\");
    EXPECT_EQ(copy.currentDrive(), 'D');
}

}  // namespace
