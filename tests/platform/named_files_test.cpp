// Whole files by name: whether one exists, and replacing one by a copy of
// another in one step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_services.h"
#include "support/platform_fixture.h"
#include "support/run_shell.h"

namespace {

namespace fs = std::filesystem;

using NamedFilesTest = test::PlatformTest;

// One small tree holds a regular file, a folder, a FIFO and a link, and FileKindOf must sort names
// into Ordinary, None or Other without creating or changing what it looks at.
TEST_F(NamedFilesTest, WhatANameIs) {
    writeFile("TESSARIN/BELL.WAV", "RIFF");
    fs::create_directories(drivePath() / "TESSARIN" / "DESKTOP");
    // Opening a FIFO for reading normally blocks until a writer comes, so its kind has to be found
    // without opening it. The assertion stops the test here if the FIFO cannot be made, since
    // PIPE.WAV would then be missing rather than Other.
    ASSERT_EQ(mkfifo((drivePath() / "TESSARIN" / "PIPE.WAV").c_str(), 0600), 0);
    // The link's target is relative to the link's own folder, so it leads to TESSARIN/BELL.WAV and
    // takes that file's kind.
    fs::create_symlink("BELL.WAV", drivePath() / "TESSARIN" / "LINK.WAV");
    struct Case {
        const char* name;
        FileKind kind;
    };
    // Names match whatever their case and may hold "..". None stands for a missing file, a missing
    // folder, a drive D: and an empty name alike; Other means something is there that is not a
    // regular file.
    for (Case c : {Case{"C:\\TESSARIN\\BELL.WAV", FileKind::Ordinary}, Case{"c:\\tessarin\\bell.wav", FileKind::Ordinary},
                   Case{"\\Tessarin\\..\\TESSARIN\\Bell.Wav", FileKind::Ordinary},
                   Case{"C:\\TESSARIN\\LINK.WAV", FileKind::Ordinary},
                   Case{"C:\\TESSARIN\\GONG.WAV", FileKind::None}, Case{"C:\\TESSARIN\\DESKTOP", FileKind::Other},
                   Case{"C:\\TESSARIN\\PIPE.WAV", FileKind::Other}, Case{"C:\\NOWHERE\\BELL.WAV", FileKind::None},
                   Case{"D:\\BELL.WAV", FileKind::None}, Case{"", FileKind::None}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileKindOf(c.name), c.kind);
    }
    EXPECT_FALSE(fs::exists(drivePath() / "TESSARIN" / "GONG.WAV")) << "looking creates nothing";
}

// Reading follows links anywhere; a write whose link (the file's own or a
// folder's on the way) leads off the drive is refused naming the file, and
// nothing there is touched. A link that
// leads to a file not made yet on the drive gets it made there.
TEST_F(NamedFilesTest, WritesStayOnTheDrive) {
    // A sibling of the drive's folder, named after it: a drive folder "x" gives "x-outside.txt".
    // Lying outside the drive, it does not go when that folder is removed, so the test removes it
    // itself at the end.
    const fs::path outside = drivePath().parent_path() / (drivePath().filename().string() + "-outside.txt");
    std::ofstream(outside) << "not the shell's";
    writeFile("TESSARIN/BELL.WAV", "new");
    fs::create_symlink(outside, drivePath() / "TESSARIN" / "away.ini");
    // A dangling link: writing through it would create the missing file off the drive, which is
    // checked for after the loop.
    fs::create_symlink(outside.string() + "-missing", drivePath() / "TESSARIN" / "gone.ini");
    // Relative to TESSARIN, so it leads to TESSARIN/SOUNDS/made.ini. That file does not exist
    // until the first write through the link.
    fs::create_symlink("SOUNDS/made.ini", drivePath() / "TESSARIN" / "later.ini");
    fs::create_directories(drivePath() / "TESSARIN" / "SOUNDS");
    // A folder on the way that leads off the drive: nothing is made there.
    const fs::path outsideFolder = drivePath().parent_path() / (drivePath().filename().string() + "-outside");
    fs::create_directories(outsideFolder);
    fs::create_symlink(outsideFolder, drivePath() / "TESSARIN" / "OUT");
    struct Case {
        const char* name;
        // The entry in TESSARIN that must still be a link afterwards; for OUT\new.ini that is the
        // folder's link, not the file's name.
        const char* link;
        bool refused;
    };
    for (const Case c : {Case{"C:\\TESSARIN\\away.ini", "away.ini", true},
                         Case{"C:\\TESSARIN\\gone.ini", "gone.ini", true},
                         Case{"C:\\TESSARIN\\OUT\\new.ini", "OUT", true},
                         Case{"C:\\TESSARIN\\later.ini", "later.ini", false}}) {
        SCOPED_TRACE(c.name);
        FatalFailure opened = test::fatalFailureOf([&] {
            OpenFile(c.name, 1, FileMode::ForWriting);
            WriteLine(1, "written");
            CloseFile(1);
        });
        // The copy comes after the plain write, so made.ini first holds "written" and must end up
        // as "new".
        FatalFailure copied = test::fatalFailureOf([&] { ReplaceFile("C:\\TESSARIN\\BELL.WAV", c.name); });
        for (const FatalFailure* failure : {&opened, &copied}) {
            EXPECT_EQ(failure->failure == Failure::PermissionDenied, c.refused) << failure->where;
            if (c.refused) {
                EXPECT_EQ(failure->dosPath, c.name);
                EXPECT_NE(failure->detail.find("link that leads off the drive"), std::string::npos);
            }
        }
        // Renaming a finished copy onto the link's own name would put a regular file in the link's
        // place.
        EXPECT_TRUE(fs::is_symlink(drivePath() / "TESSARIN" / c.link));
    }
    EXPECT_EQ(test::readWholeFile(outside), "not the shell's");
    EXPECT_FALSE(fs::exists(outside.string() + "-missing"));
    EXPECT_EQ(readFile("TESSARIN/SOUNDS/made.ini"), "new");
    EXPECT_TRUE(fs::is_empty(outsideFolder));
    fs::remove(outside);
    fs::remove_all(outsideFolder);
}

TEST_F(NamedFilesTest, ReplacingKeepsTheTargetsNameAndPermissionsAndLeavesNothingBehind) {
    // The length 9 counts the NUL (3 + 1 + 5); without it the string would end at "new", and a
    // copy that stops at a NUL would go unnoticed.
    writeFile("TESSARIN/BELL.WAV", std::string("new\0sound", 9));
    // Longer than the new content, so an overwrite that does not shorten the file would leave a
    // tail behind.
    writeFile("TESSARIN/dat1.cfg", "the old start sound, longer than the new one");
    fs::permissions(drivePath() / "TESSARIN" / "dat1.cfg", fs::perms::owner_read | fs::perms::owner_write);
    // Both names differ in case from those on disk; the target must still be found as dat1.cfg and
    // keep that spelling.
    ReplaceFile("C:\\tessarin\\bell.wav", "C:\\TESSARIN\\DAT1.CFG");
    EXPECT_EQ(readFile("TESSARIN/dat1.cfg"), std::string("new\0sound", 9));
    EXPECT_EQ(readFile("TESSARIN/BELL.WAV"), std::string("new\0sound", 9));
    EXPECT_EQ(fs::status(drivePath() / "TESSARIN" / "dat1.cfg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(drivePath() / "TESSARIN")) ++entries;
    // BELL.WAV and dat1.cfg. A third entry would be a leftover temporary file or a second target
    // spelled DAT1.CFG.
    EXPECT_EQ(entries, 2);

    // A target that does not exist yet is made with the name it was given.
    ReplaceFile("C:\\TESSARIN\\BELL.WAV", "C:\\TESSARIN\\dat2.cfg");
    EXPECT_EQ(readFile("TESSARIN/dat2.cfg"), std::string("new\0sound", 9));
}

TEST_F(NamedFilesTest, ReplacingFailsWithTheShellsMessagesAndKeepsTheTarget) {
    writeFile("TESSARIN/dat1.cfg", "old");
    writeFile("TESSARIN/BELL.WAV", "new");
    fs::create_directories(drivePath() / "TESSARIN" / "SOUNDS");
    // A folder on the way that leads off the drive: nothing is made there.
    const fs::path outsideFolder = drivePath().parent_path() / (drivePath().filename().string() + "-outside");
    fs::create_directories(outsideFolder);
    fs::create_symlink(outsideFolder, drivePath() / "TESSARIN" / "OUT");
    struct Case {
        const char* source;
        const char* target;
        Failure failure;
    };
    // A missing file and a missing folder on the way give different failures, and a folder given
    // as source or target is an access error.
    for (Case c : {Case{"C:\\TESSARIN\\GONG.WAV", "C:\\TESSARIN\\dat1.cfg", Failure::FileNotFound},
                   Case{"C:\\NOWHERE\\BELL.WAV", "C:\\TESSARIN\\dat1.cfg", Failure::PathNotFound},
                   Case{"C:\\TESSARIN\\SOUNDS", "C:\\TESSARIN\\dat1.cfg", Failure::PathFileAccessError},
                   Case{"C:\\TESSARIN\\BELL.WAV", "C:\\NOWHERE\\dat1.cfg", Failure::PathNotFound},
                   Case{"C:\\TESSARIN\\BELL.WAV", "C:\\TESSARIN\\SOUNDS", Failure::PathFileAccessError},
                   Case{"", "C:\\TESSARIN\\dat1.cfg", Failure::BadFileName}}) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        EXPECT_EQ(test::failureOf([&] { ReplaceFile(c.source, c.target); }), c.failure);
        // Checked after every row, so a target emptied or removed before the source proved
        // unusable shows under the row that did it.
        EXPECT_EQ(readFile("TESSARIN/dat1.cfg"), "old");
    }
}

}  // namespace
