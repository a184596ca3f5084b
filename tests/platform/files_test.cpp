// Numbered files in each mode, their failures, and the current directory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_paths.h"
#include "platform/dos_services.h"
#include "platform/file_table.h"
#include "platform/machine_services.h"
#include "support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

using FilesTest = test::PlatformTest;

// Checks the numbered-file calls from OpenFile through reading and writing to CloseFile against
// real files in the fixture's drive folder. The tests prepare and inspect content with writeFile
// and readFile by host path, and go through DOS names and file numbers in between. The calls share
// the open files and drives of one runtime, so a number stays taken until it is closed. Failures
// are compared as the value test::failureOf returns, nullopt when there was none. This helper asks
// AtEndOfFile before each ReadLine, so an empty file gives no lines instead of a failure.
std::vector<std::string> readAllLines(std::int16_t number) {
    std::vector<std::string> lines;
    while (!AtEndOfFile(number)) lines.push_back(ReadLine(number));
    return lines;
}

// A CR ends a line and takes an LF directly behind it along. In "c\r\r\n\r\nd" the first CR ends
// "c", the next two CR LF pairs each end an empty line, and "d" ends with the file.
TEST_F(FilesTest, LinesEndAtCarriageReturnLineFeedOrEither) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    // A lone CR LF is one empty line, while an empty file has none. The row with a NUL gives its
    // lengths, 10 and 8, because a string built from a plain literal would stop at the NUL.
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nlast", {"a", "last"}},
        // Only CR ends a line: an LF on its own is part of the text.
        {"unix\nlines\n", {"unix\nlines\n"}},
        {"y\nx\r\n", {"y\nx"}},
        {"cr\ronly\r", {"cr", "only"}},
        {"c\r\r\n\r\nd", {"c", "", "", "d"}},
        {"\r\n", {""}},
        {"", {}},
        {std::string("nul\0byte\r\n", 10), {std::string("nul\0byte", 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content));
        writeFile("lines.txt", c.content);
        OpenFile("LINES.TXT", 1, FileMode::ForReading);
        EXPECT_EQ(readAllLines(1), c.lines);
        EXPECT_EQ(test::failureOf([] { ReadLine(1); }), Failure::InputPastEndOfFile);
        // Each row opens number 1 again, which would fail with FileAlreadyOpen without this.
        CloseFile(1);
    }
}

TEST_F(FilesTest, LongFilesAreReadAcrossBufferBoundaries) {
    std::string content;
    std::vector<std::string> expected;
    // The lines take 8 to 12 bytes with their ends and 228,890 bytes in all, so a buffer boundary
    // can fall inside a line or between its CR and LF.
    for (int i = 0; i < 20000; ++i) {
        expected.push_back("line " + std::to_string(i));
        content += expected.back() + "\r\n";
    }
    writeFile("long.txt", content);
    OpenFile("long.txt", 1, FileMode::ForReading);
    EXPECT_EQ(readAllLines(1), expected);
}

TEST_F(FilesTest, WritingCreatesOrEmptiesAndEndsLinesWithCarriageReturnLineFeed) {
    writeFile("Tessarin/TSX.INI", "4\r\nold content\r\n");
    // The name matches TSX.INI without regard to case, so the existing file is rewritten under its
    // spelling on disk and no second one appears.
    OpenFile("C:\\TESSARIN\\tsx.ini", 3, FileMode::ForWriting);
    WriteLine(3, "2");
    CloseFile(3);
    EXPECT_EQ(readFile("Tessarin/TSX.INI"), "2\r\n");

    // A new file keeps the spelling it was opened with, inside the folder as spelled on disk.
    OpenFile("\\tessarin\\NewFile.Ins", 4, FileMode::ForWriting);
    WriteLine(4, "[sound]");
    WriteLine(4, "");
    CloseFile(4);
    EXPECT_EQ(readFile("Tessarin/NewFile.Ins"), "[sound]\r\n\r\n");

    // Opening and closing without a write is enough to create an empty file.
    OpenFile("\\tessarin\\empty.txt", 4, FileMode::ForWriting);
    CloseFile(4);
    EXPECT_TRUE(fs::exists(drivePath() / "Tessarin" / "empty.txt"));
    EXPECT_EQ(readFile("Tessarin/empty.txt"), "");
}

// Every file below the folder, by its path relative to it.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> found;
    // A link to a file is listed under its own name, since is_directory looks at the target. The
    // set makes the result independent of the order in which the host lists a folder.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) found.insert(entry.path().lexically_relative(folder).string());
    return found;
}

// Record n starts at byte (n - 1) * 2. The file has 7 bytes, so record 4 starts at byte 6, finds
// one byte and is filled up with a zero.
TEST_F(FilesTest, RecordsAreReadByNumberAndZeroPastTheEnd) {
    writeFile("font.qbf", std::string("\x01\x00\x02\x00\x03\x80\x04", 7));
    OpenFile("FONT.QBF", 2, FileMode::Record, 2);
    EXPECT_EQ(ReadRecord(2, 1, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(ReadRecord(2, 3, 2), std::string("\x03\x80", 2));
    EXPECT_FALSE(AtEndOfFile(2));
    EXPECT_EQ(ReadRecord(2, 4, 2), std::string("\x04\x00", 2));
    EXPECT_TRUE(AtEndOfFile(2));
    EXPECT_EQ(ReadRecord(2, 100000, 2), std::string(2, '\0'));
    // The count may exceed the record length: reading starts at record 2, byte 2, and runs on
    // through record 3.
    EXPECT_EQ(ReadRecord(2, 2, 4), std::string("\x02\x00\x03\x80", 4));
    EXPECT_EQ(ReadRecord(2, 1, 0), "");
}

// FilePosition gives the bytes before the current place, while SeekFile counts from 1. SeekFile(5,
// 10) therefore gives position 9, and the next two bytes are "56".
TEST_F(FilesTest, BinaryPositionCountsTheBytesRead) {
    writeFile("sound.wav", "RIFF0123456789");
    OpenFile("sound.wav", 5, FileMode::Binary);
    EXPECT_EQ(FilePosition(5), 0);
    EXPECT_EQ(ReadBytes(5, 4), "RIFF");
    EXPECT_EQ(FilePosition(5), 4);
    SeekFile(5, 10);
    EXPECT_EQ(FilePosition(5), 9);
    EXPECT_EQ(ReadBytes(5, 2), "56");
    EXPECT_EQ(FilePosition(5), 11);
    EXPECT_FALSE(AtEndOfFile(5));
    // Only three of the 14 bytes are left at position 11; the rest is zeros. The position still
    // moves by the full count, to 16.
    EXPECT_EQ(ReadBytes(5, 5), std::string("789\0\0", 5));
    EXPECT_EQ(FilePosition(5), 16);
    EXPECT_TRUE(AtEndOfFile(5));
    // Seeking back leaves the end again: place 14 is the last byte, and reading it brings the
    // position to 14, the file's length.
    SeekFile(5, 14);
    EXPECT_FALSE(AtEndOfFile(5));
    EXPECT_EQ(ReadBytes(5, 1), "9");
    EXPECT_TRUE(AtEndOfFile(5));
    SeekFile(5, 1);
    EXPECT_EQ(ReadBytes(5, 0), "");
    EXPECT_EQ(ReadBytes(5, 14), "RIFF0123456789");
}

TEST_F(FilesTest, ReadingAMissingFileCreatesNothing) {
    struct Case {
        FileMode mode;
        std::optional<Failure> failure;
    };
    // A missing binary file reads as empty; a missing font is not found.
    const Case cases[] = {
        {FileMode::ForReading, Failure::FileNotFound},
        {FileMode::Record, Failure::FileNotFound},
        {FileMode::Binary, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The record length 2 is passed in every mode, though only Record has a use for it in this
        // table.
        EXPECT_EQ(test::failureOf([&] { OpenFile("MISSING.DAT", 1, c.mode, 2); }), c.failure);
        if (!c.failure) {
            EXPECT_TRUE(AtEndOfFile(1));
            // As at the end of a real file, the bytes come back as zeros and the position counts
            // them.
            EXPECT_EQ(ReadBytes(1, 4), std::string(4, '\0'));
            EXPECT_EQ(FilePosition(1), 4);
            CloseFile(1);
        }
        // Checked after both outcomes: neither a failed open nor an empty binary file may leave
        // anything in the folder.
        EXPECT_TRUE(fs::is_empty(drivePath()));
    }
}

// Huge sparse files: a font is read by record and a line stops at the
// longest text, so neither is ever held whole in memory.
TEST_F(FilesTest, HugeFilesAreNeverReadWhole) {
    writeFile("huge.qbf", std::string("\x01\x00\x02\x00", 4));
    // Growing the file adds a hole that reads as zeros, so its 3 GiB need hardly any disk space.
    fs::resize_file(drivePath() / "huge.qbf", std::uintmax_t{3} << 30);
    OpenFile("HUGE.QBF", 2, FileMode::Record, 2);
    EXPECT_EQ(ReadRecord(2, 2, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(ReadRecord(2, 32767, 2), std::string(2, '\0'));
    // 3 << 29 is 1,610,612,736, and that many records of 2 bytes make exactly 3 GiB. The record
    // number fits 32 signed bits, but the byte offset does not.
    const std::int32_t lastRecord = 3 << 29;
    EXPECT_EQ(ReadRecord(2, lastRecord, 2), std::string(2, '\0'));
    // The last record ended exactly at the file's end, which does not count as the end in Record
    // mode. Only a read that runs past it does, as the next record shows. Binary mode differs:
    // there the end is reached once the position equals the length.
    EXPECT_FALSE(AtEndOfFile(2));
    ReadRecord(2, lastRecord + 1, 2);
    EXPECT_TRUE(AtEndOfFile(2));

    writeFile("DONT-DEL.ETE", "C:\\TESSARIN\\");
    // Behind the 12 characters of text come only zeros, which are part of a line, so no CR ever
    // ends it and ReadLine has to give up by length.
    fs::resize_file(drivePath() / "DONT-DEL.ETE", std::uintmax_t{1} << 30);
    OpenFile("C:\\DONT-DEL.ETE", 1, FileMode::ForReading);
    EXPECT_EQ(test::failureOf([] { ReadLine(1); }), Failure::OutOfStringSpace);
}

TEST_F(FilesTest, ALineHoldsAtMostTheLongestText) {
    const std::string longest(32767, 'x');
    // The first line has exactly 32767 characters, the second one more. The line end does not
    // count towards the limit.
    writeFile("lines.txt", longest + "\r\n" + longest + "y\r\n");
    OpenFile("lines.txt", 1, FileMode::ForReading);
    EXPECT_EQ(ReadLine(1), longest);
    EXPECT_EQ(test::failureOf([] { ReadLine(1); }), Failure::OutOfStringSpace);
}

// A FIFO would hold the shell in the open, a device answer without end.
TEST_F(FilesTest, FifosAndDevicesAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo((drivePath() / "pipe.txt").c_str(), 0600), 0);
    // The link itself is no device, so the refusal has to look at what the link leads to.
    fs::create_symlink("/dev/zero", drivePath() / "zero.txt");
    for (const char* name : {"PIPE.TXT", "ZERO.TXT"}) {
        for (FileMode mode : {FileMode::ForReading, FileMode::Record, FileMode::Binary}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(static_cast<int>(mode)));
            EXPECT_EQ(test::failureOf([&] { OpenFile(name, 1, mode, 2); }), Failure::PathFileAccessError);
        }
    }
    // Written in place, a FIFO without a reader fails instead of waiting for one.
    EXPECT_EQ(test::failureOf([] { OpenFile("PIPE.TXT", 1, FileMode::ForWriting); }), Failure::DiskNotReady);
    // None of the refused opens may keep number 1 taken.
    EXPECT_EQ(FreeFileNumber(), 1);
}

TEST_F(FilesTest, LargeBinaryReadsMatchTheFile) {
    std::string content;
    // The pattern repeats every 251 bytes. 251 is prime, so a block misplaced by a power of two
    // would show up as a difference.
    for (int i = 0; i < 200000; ++i) content += static_cast<char>(i * 7 % 251);
    writeFile("big.bin", content);
    OpenFile("big.bin", 1, FileMode::Binary);
    std::string read;
    // Small, odd and largest counts are mixed so that reads start at uneven offsets. They add up
    // to 66,908 bytes, and the loop below reads the rest.
    for (std::int16_t count : {std::int16_t{44}, std::int16_t{4096}, std::int16_t{32767}, std::int16_t{30000}, std::int16_t{1}}) read += ReadBytes(1, count);
    while (!AtEndOfFile(1)) read += ReadBytes(1, 32767);
    // The last read asks for more than is left and is filled with zeros, which are cut off before
    // comparing.
    read.resize(content.size());
    EXPECT_EQ(read, content);
    SeekFile(1, 70000);
    // Place 70000 counted from 1 is offset 69999 in the string.
    EXPECT_EQ(ReadBytes(1, 100), content.substr(69999, 100));
}

// Numbers 1 to 4 are opened once in four different modes and stay open for all rows. Number 9 is
// used by rows whose open must fail, so it has to remain free from one row to the next.
TEST_F(FilesTest, FailuresOfTheFileTable) {
    writeFile("text.txt", "only\r\n");
    writeFile("data.bin", "xyz");
    fs::create_directories(drivePath() / "Folder");
    OpenFile("text.txt", 1, FileMode::ForReading);
    OpenFile("out.txt", 2, FileMode::ForWriting);
    OpenFile("data.bin", 3, FileMode::Binary);
    OpenFile("data.bin", 4, FileMode::Record, 1);

    struct Case {
        const char* what;
        std::function<void()> body;
        Failure failure;
    };
    const std::vector<Case> cases = {
        {"number 0", [] { ReadLine(0); }, Failure::BadFileNameOrNumber},
        {"number 256", [] { AtEndOfFile(256); }, Failure::BadFileNameOrNumber},
        {"open number 0", [] { OpenFile("x", 0, FileMode::ForWriting); }, Failure::BadFileNameOrNumber},
        {"not open", [] { ReadLine(9); }, Failure::BadFileNameOrNumber},
        {"number in use", [] { OpenFile("other.txt", 1, FileMode::ForWriting); }, Failure::FileAlreadyOpen},
        {"missing file", [] { OpenFile("nothere.txt", 9, FileMode::ForReading); }, Failure::FileNotFound},
        {"missing folder", [] { OpenFile("\\nodir\\x.txt", 9, FileMode::ForReading); }, Failure::PathNotFound},
        {"missing folder for writing", [] { OpenFile("nodir\\x.txt", 9, FileMode::ForWriting); },
         Failure::PathNotFound},
        {"unmapped drive", [] { OpenFile("Q:\\x.txt", 9, FileMode::Binary); }, Failure::PathNotFound},
        {"empty name", [] { OpenFile("", 9, FileMode::ForWriting); }, Failure::BadFileName},
        {"wildcard", [] { OpenFile("*.txt", 9, FileMode::ForWriting); }, Failure::BadFileName},
        {"name ends in a separator", [] { OpenFile("folder\\", 9, FileMode::ForWriting); }, Failure::BadFileName},
        {"drive without a name", [] { OpenFile("C:", 9, FileMode::Binary); }, Failure::BadFileName},
        {"a folder as a file", [] { OpenFile("FOLDER", 9, FileMode::ForReading); }, Failure::PathFileAccessError},
        {"a folder for writing", [] { OpenFile("folder", 9, FileMode::ForWriting); }, Failure::PathFileAccessError},
        {"record length 0", [] { OpenFile("r.dat", 9, FileMode::Record, 0); }, Failure::IllegalFunctionCall},
        {"past the last line", [] {
             // The file has a single line, so the first call succeeds and the second fails. Number
             // 1 stays at its end, which does not disturb later rows: they fail because of its
             // mode.
             ReadLine(1);
             ReadLine(1);
         }, Failure::InputPastEndOfFile},
        {"line from binary", [] { ReadLine(3); }, Failure::BadFileMode},
        {"line from output", [] { ReadLine(2); }, Failure::BadFileMode},
        {"write to input", [] { WriteLine(1, "x"); }, Failure::BadFileMode},
        {"write to binary", [] { WriteLine(3, "x"); }, Failure::BadFileMode},
        {"record from text", [] { ReadRecord(1, 1, 2); }, Failure::BadFileMode},
        {"bytes from record", [] { ReadBytes(4, 1); }, Failure::BadFileMode},
        {"seek in text", [] { SeekFile(1, 1); }, Failure::BadFileMode},
        {"position of record", [] { FilePosition(4); }, Failure::BadFileMode},
        {"end of output", [] { AtEndOfFile(2); }, Failure::BadFileMode},
        {"record number 0", [] { ReadRecord(4, 0, 1); }, Failure::IllegalFunctionCall},
        {"seek to 0", [] { SeekFile(3, 0); }, Failure::IllegalFunctionCall},
        {"negative count", [] { ReadBytes(3, -1); }, Failure::IllegalFunctionCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::failureOf(c.body), c.failure);
    }
}

// A written file takes the place of the old one when it is closed, whole:
// until then (and without a close) the old content stays.
TEST_F(FilesTest, AWrittenFileReplacesTheOldOneWhenClosed) {
    writeFile("Tessarin/tsx.ini", "3\r\n");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement that does not carry the mode over is noticed.
    fs::permissions(drivePath() / "Tessarin" / "tsx.ini", fs::perms::owner_read | fs::perms::owner_write |
                                                              fs::perms::group_read);
    writeFile("Tessarin/real.ini", "old\r\n");
    // The target is relative and is looked up in the link's own folder, Tessarin.
    fs::create_symlink("real.ini", drivePath() / "Tessarin" / "link.ini");

    OpenFile("C:\\TESSARIN\\TSX.INI", 1, FileMode::ForWriting);
    WriteLine(1, "2");
    // A second number opened during the write must find the old file untouched, under the same
    // name.
    OpenFile("C:\\TESSARIN\\TSX.INI", 2, FileMode::ForReading);
    EXPECT_EQ(ReadLine(2), "3");
    CloseFile(2);
    CloseFile(1);
    EXPECT_EQ(readFile("Tessarin/tsx.ini"), "2\r\n");
    EXPECT_EQ(fs::status(drivePath() / "Tessarin" / "tsx.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Files left open get what was written when every file is closed, as
    // at the start-up and at the program's own end; a link keeps leading to
    // the file that was written through it. A file still open when the
    // program ends from outside keeps its old content.
    OpenFile("C:\\TESSARIN\\new.ins", 3, FileMode::ForWriting);
    WriteLine(3, "[sound]");
    OpenFile("C:\\TESSARIN\\LINK.INI", 4, FileMode::ForWriting);
    WriteLine(4, "new");
    OpenFile("C:\\TESSARIN\\EMPTY.INI", 5, FileMode::ForWriting);
    // Without a number every open file is closed, so 3, 4 and 5 take effect here, including the
    // empty one that was never written to.
    CloseFile();
    OpenFile("C:\\TESSARIN\\new.ins", 3, FileMode::ForWriting);
    WriteLine(3, "[end sound]");
    // Drops the second write to new.ins without closing it, so the "[sound]" from the earlier
    // close must still be there.
    runtime->files->discardAll();
    EXPECT_EQ(readFile("Tessarin/new.ins"), "[sound]\r\n");
    EXPECT_EQ(readFile("Tessarin/real.ini"), "new\r\n");
    // Putting the new file in place of the link itself would leave a plain file here and the old
    // text in real.ini.
    EXPECT_TRUE(fs::is_symlink(drivePath() / "Tessarin" / "link.ini"));
    EXPECT_EQ(readFile("Tessarin/EMPTY.INI"), "");
    // No temporary file is left behind.
    EXPECT_EQ(filesBelow(drivePath()), (std::set<std::string>{"Tessarin/EMPTY.INI", "Tessarin/link.ini",
                                                              "Tessarin/new.ins", "Tessarin/real.ini",
                                                              "Tessarin/tsx.ini"}));
}

// A child process writes the file and is killed at each step of it.
TEST_F(FilesTest, AKilledWriteLeavesTheOldOrTheNewContent) {
    enum class KilledAfter { Open, WriteLine, CloseFile };
    // The new content appears only after CloseFile; a finished WriteLine alone still leaves "3".
    const std::pair<KilledAfter, const char*> cases[] = {
        {KilledAfter::Open, "3\r\n"},
        {KilledAfter::WriteLine, "3\r\n"},
        {KilledAfter::CloseFile, "1\r\n"},
    };
    for (const auto& [step, content] : cases) {
        SCOPED_TRACE(static_cast<int>(step));
        writeFile("tsx.ini", "3\r\n");
        // The child works on its own copy of the open-file table, so number 1 stays free in the
        // parent for every round.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                OpenFile("TSX.INI", 1, FileMode::ForWriting);
                if (step != KilledAfter::Open) WriteLine(1, "1");
                if (step == KilledAfter::CloseFile) CloseFile(1);
            } catch (...) {
                // Leaves at once, so that the child does not run on into the rest of the test
                // program. The parent sees an ordinary exit instead of a signal and stops the
                // test.
                _exit(2);
            }
            // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to finish
            // or tidy up the write.
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Makes sure the child got as far as the intended step; otherwise the content below would
        // prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(readFile("tsx.ini"), content);
    }
}

TEST_F(FilesTest, AWriteTheDiskRefusesLeavesTheOldContent) {
    writeFile("tsx.ini", "3\r\n");
    // Opened before the limit is lowered, so that the failure comes from the write and not from
    // the open.
    OpenFile("TSX.INI", 1, FileMode::ForWriting);
    // With a file size limit of 0 every write fails as on a full disk.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that can
    // become DiskFull.
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = saved;
    // Only the soft limit is lowered; the hard one stays, so the process can raise it again
    // without special rights.
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    // The result is kept and compared only after limit and handler are restored, since a failure
    // report written to a file would hit the limit as well.
    const std::optional<Failure> failure = test::failureOf([] { WriteLine(1, "1"); });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);
    EXPECT_EQ(failure, Failure::DiskFull);

    // The failure ends the shell, which closes every file.
    CloseFile();
    // Closing after a failed write must not put the incomplete file in place of the old one.
    EXPECT_EQ(readFile("tsx.ini"), "3\r\n");
    EXPECT_EQ(filesBelow(drivePath()), std::set<std::string>{"tsx.ini"});
}

TEST_F(FilesTest, HostRefusalsBecomeTheirMessages) {
    // On Linux every write to /dev/full fails for lack of space. The failure is expected from
    // WriteLine itself, so the text cannot merely wait in a buffer until the close.
    fs::create_symlink("/dev/full", drivePath() / "full.txt");
    OpenFile("FULL.TXT", 1, FileMode::ForWriting);
    EXPECT_EQ(test::failureOf([] { WriteLine(1, "lost"); }), Failure::DiskFull);

    // With no host file handle left, opening fails as the table has no room.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor. If that is 6, then 0 to 5 are in use, and a limit of
    // 6 permits only these, so the next open has none left.
    const int probe = dup(0);
    ASSERT_GE(probe, 0);
    close(probe);
    struct rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(probe);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const std::optional<Failure> failure = test::failureOf([] { OpenFile("new.txt", 2, FileMode::ForWriting); });
    // Restored before the comparison, so that whatever follows can open files again.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(failure, Failure::TooManyFiles);
}

TEST_F(FilesTest, WriteProtectedFiles) {
    // Permission bits do not hold back the superuser, so the failures below would not occur.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may write to any file";
    writeFile("locked.dat", "ab");
    fs::permissions(drivePath() / "locked.dat", fs::perms::owner_read);
    // Replacing a file needs rights on its folder only, so this refusal has to come from the mode
    // of the old file, and already at the open.
    EXPECT_EQ(test::failureOf([] { OpenFile("locked.dat", 1, FileMode::ForWriting); }), Failure::PermissionDenied);
    // Record and binary files that cannot be written are still read.
    OpenFile("locked.dat", 1, FileMode::Record, 2);
    EXPECT_EQ(ReadRecord(1, 1, 2), "ab");
    // Number 1 is still open and keeps its access; the new mode affects only opens from here on.
    fs::permissions(drivePath() / "locked.dat", fs::perms::none);
    EXPECT_EQ(test::failureOf([] { OpenFile("locked.dat", 2, FileMode::ForReading); }), Failure::PermissionDenied);
}

TEST_F(FilesTest, ClosingOneOrAllFiles) {
    writeFile("a.txt", "x\r\n");
    OpenFile("a.txt", 1, FileMode::ForReading);
    OpenFile("a.txt", 2, FileMode::ForReading);
    OpenFile("b.txt", 4, FileMode::ForWriting);
    // 1, 2 and 4 are taken, and the lowest free number is given, here the gap at 3. After number 1
    // is closed below, the answer is 1.
    EXPECT_EQ(FreeFileNumber(), 3);
    // Numbers that are not open, in the table's range or outside it: nothing happens.
    for (std::int16_t number : std::initializer_list<std::int16_t>{7, 0, 256, -1, -32768, 32767})
        EXPECT_EQ(test::failureOf([number] { CloseFile(number); }), std::nullopt) << number;
    EXPECT_EQ(FreeFileNumber(), 3);
    CloseFile(1);
    EXPECT_EQ(FreeFileNumber(), 1);
    OpenFile("a.txt", 1, FileMode::ForReading);

    WriteLine(4, "kept");
    CloseFile();
    EXPECT_EQ(readFile("b.txt"), "kept\r\n");
    EXPECT_EQ(FreeFileNumber(), 1);
    // Each number that was open before must now be unknown, whichever mode it had.
    for (std::int16_t number : {std::int16_t{1}, std::int16_t{2}, std::int16_t{4}})
        EXPECT_EQ(test::failureOf([number] { AtEndOfFile(number); }), Failure::BadFileNameOrNumber);
    OpenFile("a.txt", 2, FileMode::ForReading);
    EXPECT_EQ(ReadLine(2), "x");
}

TEST_F(FilesTest, EveryNumberInUseLeavesNoFreeNumber) {
    writeFile("a.txt", "");
    // Valid numbers run from 1 to 255, and the same file may be open for reading under all of them
    // at once.
    for (std::int16_t number = 1; number <= 255; ++number) OpenFile("a.txt", number, FileMode::ForReading);
    EXPECT_EQ(test::failureOf([] { FreeFileNumber(); }), Failure::TooManyFiles);
    // Closing a number in the middle shows that any gap is found, not just the end of the range.
    CloseFile(200);
    EXPECT_EQ(FreeFileNumber(), 200);
}

TEST_F(FilesTest, ChangeDirectoryMovesRelativeNamesOnItsOwnDrive) {
    writeFile("Tessarin/Desktop/1.lnk", "y\r\n");
    writeFile("other/Games/score.txt", "10\r\n");
    // D: stands for a folder inside C:'s own folder; the two drives still keep separate current
    // directories.
    runtime->drives->mapDrive('D', drivePath() / "other");

    ChangeDirectory("C:\\TESSARIN\\");
    OpenFile("desktop\\1.lnk", 1, FileMode::ForReading);
    EXPECT_EQ(ReadLine(1), "y");

    // Sets D:'s directory while C: stays current, so "D:score.txt" below is found in \Games and
    // plain names still count from \Tessarin.
    ChangeDirectory("D:\\games");
    EXPECT_EQ(runtime->drives->currentDrive(), 'C');
    EXPECT_EQ(runtime->drives->currentDirectory('C'), "\\Tessarin");
    OpenFile("D:score.txt", 2, FileMode::ForReading);
    EXPECT_EQ(ReadLine(2), "10");

    EXPECT_EQ(test::failureOf([] { ChangeDirectory("\\nodir"); }), Failure::PathNotFound);
    EXPECT_EQ(test::failureOf([] { ChangeDirectory("E:\\"); }), Failure::PathNotFound);
    EXPECT_EQ(test::failureOf([] { ChangeDirectory("a?"); }), Failure::BadFileName);
    // None of the three failed changes may have moved C:'s directory.
    EXPECT_EQ(runtime->drives->currentDirectory('C'), "\\Tessarin");
}

}  // namespace
