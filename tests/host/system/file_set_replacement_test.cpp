// The recovery of a stopped change of several files: what a journal left in
// the desktop folder does at the next start, for the journals a stop leaves
// and for those a drive from elsewhere could be made to hold. Nothing
// outside the desktop folder changes in any of them.
#include "host/system/file_set_replacement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry below `folder` with its kind and content.
std::string listing(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) line += " -> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) line += ": " + read(entry.path());
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& entry : entries) all += entry + "\n";
    return all;
}

struct Sandbox {
    fs::path base, drive, desktop, outside;
};

// A drive with its desktop folder, a folder of the drive beside it, and the
// user's files beside the drive; two link files and their new contents.
Sandbox makeSandbox(const fs::path& base) {
    Sandbox box{base, base / "D", base / "D" / "TESSARIN" / "desktop", base / "V"};
    write(box.outside / "Documents" / "t.odt", "thesis");
    write(box.outside / "notes.2024-05.new", "notes");
    write(box.drive / "TESSARIN" / "tsx.ini", "3\r\n");
    write(box.desktop / "1.lnk", "old one");
    write(box.desktop / "2.lnk", "old two");
    write(box.desktop / ".1.lnk.7-1.new", "new one");
    write(box.desktop / ".2.lnk.7-2.new", "new two");
    return box;
}

const std::string kCommitted = ".1.lnk.7-1.new\n1.lnk\n.2.lnk.7-2.new\n2.lnk\nend\n";

struct Case {
    const char* what;
    std::function<void(const Sandbox&)> craft;
    const char* one;       // 1.lnk afterwards
    bool left;             // the journal stays, with a notice
    const char* notice;    // what the notice holds
};

TEST(FileSetRecovery, AJournalDoesOnlyWhatItsFolderHolds) {
    const auto journal = [](const std::string& text) {
        return [text](const Sandbox& box) { write(box.desktop / host::kFileSetJournal, text); };
    };
    const Case cases[] = {
        {"committed", journal(kCommitted), "new one", false, ""},
        {"cut short", journal(".1.lnk.7-1.new\n1.lnk\n.2.lnk.7-"), "old one", false, ""},
        {"no journal", [](const Sandbox&) {}, "old one", false, ""},
        {"a NUL cuts a path short", journal("./../../../V/Documents\0.1-1.new\nstolen\nend\n"s), "old one", true,
         "line 1"},
        {"a path to a file named like a temporary", journal("../../../V/notes.2024-05.new\nstolen\nend\n"),
         "old one", true, "line 1"},
        {"a target outside", journal(".1.lnk.7-1.new\n../../../V/t.odt\nend\n"), "old one", true, "line 2"},
        {"the journal as its own target", journal(".1.lnk.7-1.new\n.tessarin-journal\nend\n"), "old one", true,
         "line 2"},
        {"a folder as the journal",
         [](const Sandbox& box) { fs::create_directories(box.desktop / host::kFileSetJournal / "x"); }, "old one",
         true, "no plain file"},
        {"a link to /dev/zero as the journal",
         [](const Sandbox& box) { fs::create_symlink("/dev/zero", box.desktop / host::kFileSetJournal); }, "old one",
         true, "no plain file"},
        {"a FIFO as the journal",
         [](const Sandbox& box) { ::mkfifo((box.desktop / host::kFileSetJournal).c_str(), 0600); }, "old one", true,
         "no plain file"},
        {"a journal longer than 40 changes", journal(std::string(30000, 'x') + "\nend\n"), "old one", true,
         "bytes"},
        {"more than 40 changes", [](const Sandbox& box) {
             std::string text;
             for (int i = 0; i < 41; ++i) text += ".1.lnk.7-1.new\n1.lnk\n";
             write(box.desktop / host::kFileSetJournal, text + "end\n");
         }, "old one", true, "more than 40"},
        {"a folder as a temporary",
         [](const Sandbox& box) {
             fs::remove(box.desktop / ".1.lnk.7-1.new");
             fs::create_directories(box.desktop / ".1.lnk.7-1.new");
             write(box.desktop / host::kFileSetJournal, kCommitted);
         },
         "old one", true, "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sandbox box = makeSandbox(test::makeTempFolder("file-set"));
        c.craft(box);
        const std::string outside = listing(box.outside);
        const std::string besideDesktop = read(box.drive / "TESSARIN" / "tsx.ini");
        const host::FileSetFinish finished = host::finishFileSet(box.drive, box.desktop);
        EXPECT_EQ(read(box.desktop / "1.lnk"), c.one);
        EXPECT_EQ(finished.journalLeft, c.left);
        EXPECT_NE(finished.notice.find(c.notice), std::string::npos) << finished.notice;
        // A journal left keeps the temporary files it names; otherwise none stays.
        EXPECT_EQ(fs::exists(fs::symlink_status(box.desktop / host::kFileSetJournal)), c.left);
        if (c.left) {
            EXPECT_EQ(read(box.desktop / ".2.lnk.7-2.new"), "new two");
        } else {
            EXPECT_FALSE(fs::exists(box.desktop / ".2.lnk.7-2.new"));
        }
        EXPECT_EQ(listing(box.outside), outside);
        EXPECT_EQ(read(box.drive / "TESSARIN" / "tsx.ini"), besideDesktop);
        EXPECT_FALSE(fs::exists(box.desktop / "stolen"));
        fs::remove_all(box.base);
    }
}

// A journal the shell cannot carry out or read is kept for a later start,
// which carries it out; the shell starts on the links as they are.
TEST(FileSetRecovery, AJournalThatCannotBeCarriedOutNowIsKept) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    const Sandbox box = makeSandbox(test::makeTempFolder("file-set"));
    write(box.desktop / host::kFileSetJournal, kCommitted);
    for (const fs::path& locked : {box.desktop, box.desktop / host::kFileSetJournal}) {
        SCOPED_TRACE(locked.filename().string());
        const fs::perms before = fs::status(locked).permissions();
        fs::permissions(locked, locked == box.desktop ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::none);
        const host::FileSetFinish finished = host::finishFileSet(box.drive, box.desktop);
        fs::permissions(locked, before);
        EXPECT_TRUE(finished.journalLeft);
        EXPECT_NE(finished.notice.find("left in place"), std::string::npos) << finished.notice;
        EXPECT_EQ(read(box.desktop / "1.lnk"), "old one");
        EXPECT_TRUE(fs::exists(box.desktop / host::kFileSetJournal));
    }
    EXPECT_FALSE(host::finishFileSet(box.drive, box.desktop).journalLeft);
    EXPECT_EQ(read(box.desktop / "1.lnk"), "new one");
    EXPECT_EQ(read(box.desktop / "2.lnk"), "new two");
    fs::remove_all(box.base);
}

// A desktop folder that is a link out of the drive: nothing in it is
// removed, and no file is written there, nor beside a link file that
// leads out.
TEST(FileSetRecovery, NothingIsWrittenOrRemovedThroughALinkOffTheDrive) {
    const Sandbox box = makeSandbox(test::makeTempFolder("file-set"));
    write(box.outside / "desk" / ".1.lnk.7-1.new", "the user's");
    write(box.outside / "desk" / "1.lnk", "the user's link");
    const fs::path linked = box.drive / "TESSARIN" / "linked";
    fs::create_symlink(box.outside / "desk", linked);
    fs::create_symlink(box.outside / "lf.lnk", box.desktop / "3.lnk");
    write(box.outside / "lf.lnk", "mine");
    const std::string outside = listing(box.outside);
    // A file made and removed again in a folder changes its time.
    const auto untouched = fs::last_write_time(box.outside);
    const auto deskUntouched = fs::last_write_time(box.outside / "desk");

    const host::FileSetFinish finished = host::finishFileSet(box.drive, linked);
    EXPECT_TRUE(finished.journalLeft);
    EXPECT_NE(finished.notice.find("leads off the drive"), std::string::npos) << finished.notice;
    EXPECT_EQ(host::replaceFileSet(box.drive, {{linked / "1.lnk", "x"}}).error(), EXDEV);
    const host::Result<host::CommittedFileSet> throughLink =
        host::replaceFileSet(box.drive, {{box.desktop / "1.lnk", "x"}, {box.desktop / "3.lnk", "x"}});
    EXPECT_EQ(throughLink.error(), EXDEV) << "refused, and nothing committed";
    EXPECT_EQ(listing(box.outside), outside);
    EXPECT_EQ(fs::last_write_time(box.outside), untouched) << "a file was made beside the link's file";
    EXPECT_EQ(fs::last_write_time(box.outside / "desk"), deskUntouched);
    EXPECT_EQ(read(box.desktop / "1.lnk"), "old one");

    // A link that stays in the folder is written through.
    fs::create_symlink("2.lnk", box.desktop / "4.lnk");
    const host::Result<host::CommittedFileSet> throughInside =
        host::replaceFileSet(box.drive, {{box.desktop / "4.lnk", "four"}});
    ASSERT_TRUE(throughInside.ok()) << throughInside.failure().what();
    EXPECT_FALSE(throughInside->unfinished) << "carried out to its end";
    EXPECT_EQ(read(box.desktop / "2.lnk"), "four");
    EXPECT_TRUE(fs::is_symlink(box.desktop / "4.lnk"));
    fs::remove_all(box.base);
}

}  // namespace
