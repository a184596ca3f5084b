// Whole files by name: whether one exists, and replacing one by a copy of
// another in one step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/dos_services.h"
#include "support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

using NamedFilesTest = test::PlatformTest;

TEST_F(NamedFilesTest, OnlyAnExistingFileExists) {
    writeFile("TESSARIN/BELL.WAV", "RIFF");
    fs::create_directories(drivePath() / "TESSARIN" / "DESKTOP");
    struct Case {
        const char* name;
        bool exists;
    };
    for (Case c : {Case{"C:\\TESSARIN\\BELL.WAV", true}, Case{"c:\\tessarin\\bell.wav", true},
                   Case{"\\Tessarin\\..\\TESSARIN\\Bell.Wav", true}, Case{"C:\\TESSARIN\\GONG.WAV", false},
                   Case{"C:\\TESSARIN\\DESKTOP", false}, Case{"C:\\NOWHERE\\BELL.WAV", false},
                   Case{"D:\\BELL.WAV", false}, Case{"", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(c.name), c.exists);
    }
    EXPECT_FALSE(fs::exists(drivePath() / "TESSARIN" / "GONG.WAV")) << "looking creates nothing";
}

TEST_F(NamedFilesTest, ReplacingKeepsTheTargetsNameAndPermissionsAndLeavesNothingBehind) {
    writeFile("TESSARIN/BELL.WAV", std::string("new\0sound", 9));
    writeFile("TESSARIN/dat1.cfg", "the old start sound, longer than the new one");
    fs::permissions(drivePath() / "TESSARIN" / "dat1.cfg", fs::perms::owner_read | fs::perms::owner_write);
    ReplaceFile("C:\\tessarin\\bell.wav", "C:\\TESSARIN\\DAT1.CFG");
    EXPECT_EQ(readFile("TESSARIN/dat1.cfg"), std::string("new\0sound", 9));
    EXPECT_EQ(readFile("TESSARIN/BELL.WAV"), std::string("new\0sound", 9));
    EXPECT_EQ(fs::status(drivePath() / "TESSARIN" / "dat1.cfg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(drivePath() / "TESSARIN")) ++entries;
    EXPECT_EQ(entries, 2);

    // A target that does not exist yet is made with the name it was given.
    ReplaceFile("C:\\TESSARIN\\BELL.WAV", "C:\\TESSARIN\\dat2.cfg");
    EXPECT_EQ(readFile("TESSARIN/dat2.cfg"), std::string("new\0sound", 9));
}

TEST_F(NamedFilesTest, ReplacingFailsWithTheShellsMessagesAndKeepsTheTarget) {
    writeFile("TESSARIN/dat1.cfg", "old");
    writeFile("TESSARIN/BELL.WAV", "new");
    fs::create_directories(drivePath() / "TESSARIN" / "SOUNDS");
    struct Case {
        const char* source;
        const char* target;
        Failure failure;
    };
    for (Case c : {Case{"C:\\TESSARIN\\GONG.WAV", "C:\\TESSARIN\\dat1.cfg", Failure::FileNotFound},
                   Case{"C:\\NOWHERE\\BELL.WAV", "C:\\TESSARIN\\dat1.cfg", Failure::PathNotFound},
                   Case{"C:\\TESSARIN\\SOUNDS", "C:\\TESSARIN\\dat1.cfg", Failure::PathFileAccessError},
                   Case{"C:\\TESSARIN\\BELL.WAV", "C:\\NOWHERE\\dat1.cfg", Failure::PathNotFound},
                   Case{"C:\\TESSARIN\\BELL.WAV", "C:\\TESSARIN\\SOUNDS", Failure::PathFileAccessError},
                   Case{"", "C:\\TESSARIN\\dat1.cfg", Failure::BadFileName}}) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        EXPECT_EQ(test::failureOf([&] { ReplaceFile(c.source, c.target); }), c.failure);
        EXPECT_EQ(readFile("TESSARIN/dat1.cfg"), "old");
    }
}

}  // namespace
