// Several files of one folder given new texts in one step, and what a
// stopped change leaves finished at the next look.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos_services.h"
#include "support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

using ReplacedFilesTest = test::PlatformTest;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST_F(ReplacedFilesTest, SeveralFilesGetTheirNewTextsTogether) {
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
TEST_F(ReplacedFilesTest, FinishingAStoppedChange) {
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

}  // namespace
