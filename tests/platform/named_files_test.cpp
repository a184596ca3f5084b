// Whole files by name: whether one exists, and replacing one by a copy of
// another in one step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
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

namespace {

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST_F(NamedFilesTest, SeveralFilesGetTheirNewTextsTogether) {
    writeFile("TESSARIN/DESKTOP/1.lnk", "y\r\nOne\r\nC:\\\r\none\r\n");
    writeFile("TESSARIN/DESKTOP/2.lnk", "n\r\n");
    fs::permissions(drivePath() / "TESSARIN" / "DESKTOP" / "1.lnk", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReplaceFiles({{"C:\\TESSARIN\\DESKTOP\\2.LNK", "y\r\nOne\r\nC:\\\r\none\r\n"},
                            {"C:\\tessarin\\desktop\\1.lnk", "n\r\n"},
                            {"C:\\TESSARIN\\DESKTOP\\3.lnk", "new\r\n"}}),
              std::nullopt);
    EXPECT_EQ(readFile("TESSARIN/DESKTOP/1.lnk"), "n\r\n");
    EXPECT_EQ(readFile("TESSARIN/DESKTOP/2.lnk"), "y\r\nOne\r\nC:\\\r\none\r\n");
    EXPECT_EQ(readFile("TESSARIN/DESKTOP/3.lnk"), "new\r\n");
    EXPECT_EQ(fs::status(drivePath() / "TESSARIN" / "DESKTOP" / "1.lnk").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(namesIn(drivePath() / "TESSARIN" / "DESKTOP"), (std::set<std::string>{"1.lnk", "2.lnk", "3.lnk"}));

    // Files of two folders, or a name that leads nowhere: refused, nothing written.
    writeFile("TESSARIN/tsx.ini", "3\r\n");
    EXPECT_EQ(ReplaceFiles({{"C:\\TESSARIN\\DESKTOP\\1.lnk", "x"}, {"C:\\TESSARIN\\tsx.ini", "x"}}),
              Failure::BadFileName);
    EXPECT_EQ(ReplaceFiles({{"C:\\TESSARIN\\DESKTOP\\1.lnk", "x"}, {"C:\\NOWHERE\\1.lnk", "x"}}),
              Failure::PathNotFound);
    EXPECT_EQ(readFile("TESSARIN/DESKTOP/1.lnk"), "n\r\n");
    EXPECT_EQ(readFile("TESSARIN/tsx.ini"), "3\r\n");
}

// What a stopped change leaves: a journal in place is carried out to its
// end, a journal not written to its end and temporary files no journal
// names are thrown away.
TEST_F(NamedFilesTest, FinishingAStoppedChange) {
    const fs::path folder = drivePath() / "TESSARIN" / "DESKTOP";
    struct Case {
        const char* what;
        std::string journal;  // empty: none
        std::string one, two;  // 1.lnk and 2.lnk afterwards
    };
    const Case cases[] = {
        {"committed, nothing renamed yet", ".1.lnk.7-1.new\n1.lnk\n.2.lnk.7-2.new\n2.lnk\nend\n", "new one", "new two"},
        {"committed, one renamed before the stop", ".1.lnk.7-1.new\n1.lnk\n.2.lnk.7-2.new\n2.lnk\nend\n",
         "new one", "new two"},
        {"journal cut short", ".1.lnk.7-1.new\n1.lnk\n.2.lnk.7-2.new\n", "old one", "old two"},
        {"no journal", "", "old one", "old two"},
        // Only names of the folder count: a journal on a drive from
        // elsewhere renames nothing outside it.
        {"a journal naming a path", ".1.lnk.7-1.new\n../1.lnk\nend\n", "old one", "old two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        writeFile("TESSARIN/DESKTOP/1.lnk", "old one");
        writeFile("TESSARIN/DESKTOP/2.lnk", "old two");
        writeFile("TESSARIN/DESKTOP/.1.lnk.7-1.new", "new one");
        writeFile("TESSARIN/DESKTOP/.2.lnk.7-2.new", "new two");
        if (std::string(c.what).find("one renamed") != std::string::npos)
            fs::rename(folder / ".1.lnk.7-1.new", folder / "1.lnk");
        if (!c.journal.empty()) writeFile("TESSARIN/DESKTOP/.tessarin-journal", c.journal);
        // The journal's own temporary file, left by a stop before its rename.
        writeFile("TESSARIN/DESKTOP/..tessarin-journal.7-3.tmp", "half");
        // Not a temporary file's name: kept.
        writeFile("TESSARIN/DESKTOP/.notes.new", "mine");
        FinishReplacingFiles("C:\\TESSARIN\\DESKTOP\\");
        EXPECT_EQ(readFile("TESSARIN/DESKTOP/1.lnk"), c.one);
        EXPECT_EQ(readFile("TESSARIN/DESKTOP/2.lnk"), c.two);
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{".notes.new", "1.lnk", "2.lnk"}));
        EXPECT_FALSE(fs::exists(drivePath() / "TESSARIN" / "1.lnk"));
    }
    // A folder that does not exist has nothing to finish.
    EXPECT_EQ(test::failureOf([] { FinishReplacingFiles("C:\\NOWHERE\\"); }), std::nullopt);
}
