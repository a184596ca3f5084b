// Files read through stdio: lines split as getline splits them,
// reads cut at their limit, failures reported rather than taken as empty,
// and only plain files read, whole only within their bound.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/common/file_bytes.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(FileBytesTest, LinesSplitAsGetlineSplitsThem) {
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\nb\r\n", {"a\r", "b\r"}},
        {std::string("n\0l\n", 4), {std::string("n\0l", 3)}},
    };
    const fs::path folder = test::makeTempFolder("file-bytes");
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(host::textLines(each.text), each.lines);
        // The file read line by line gives the same lines.
        test::writeFileContent(folder / "lines.txt", each.text);
        host::LineReader reader(folder / "lines.txt");
        ASSERT_TRUE(reader.isOpen());
        Lines read;
        for (std::string line; reader.next(line);) read.push_back(line);
        EXPECT_EQ(read, each.lines);
    }
    EXPECT_FALSE(host::LineReader(folder / "missing.txt").isOpen());
    fs::remove_all(folder);
}

TEST(FileBytesTest, ReadsWholeFilesOrSaysTheyFailed) {
    const fs::path folder = test::makeTempFolder("file-bytes");
    // More than one piece of the reader's buffer.
    std::string bytes(10000, 'x');
    bytes[9999] = '\0';
    test::writeFileContent(folder / "file.bin", bytes);
    EXPECT_EQ(host::readFileBytes(folder / "file.bin"), bytes);
    EXPECT_EQ(host::readFileBytes(folder / "file.bin", 4), "xxxx");
    EXPECT_EQ(host::readFileBytes(folder / "file.bin", 0), "");

    EXPECT_FALSE(host::readFileBytes(folder / "missing.bin"));
    EXPECT_FALSE(host::readFileBytes(folder)) << "a folder has no bytes to read";
    fs::remove_all(folder);
}

// A FIFO would hold the reader until a writer came, /dev/zero would fill
// its memory: each is refused at once, as is a file past its bound.
TEST(FileBytesTest, OnlyPlainFilesWithinTheirBoundAreRead) {
    const fs::path folder = test::makeTempFolder("file-bytes");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    test::writeFileContent(folder / "ten.txt", "0123456789");
    const struct {
        fs::path file;
        std::size_t bound;
        host::FileRefusal refusal;
        std::string bytes;
    } cases[] = {
        {folder / "ten.txt", 10, host::FileRefusal::None, "0123456789"},
        {folder / "ten.txt", 9, host::FileRefusal::TooLarge, ""},
        {folder / "fifo", 10, host::FileRefusal::NotPlainFile, ""},
        {"/dev/zero", 10, host::FileRefusal::NotPlainFile, ""},
        {folder, 10, host::FileRefusal::NotPlainFile, ""},
        {folder / "missing.txt", 10, host::FileRefusal::Missing, ""},
        {folder / "ten.txt" / "below", 10, host::FileRefusal::Missing, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file.string() + " within " + std::to_string(each.bound));
        const host::PlainFileBytes read = host::readPlainFile(each.file, each.bound);
        EXPECT_EQ(read.refusal, each.refusal);
        EXPECT_EQ(read.bytes, each.bytes);
    }
    EXPECT_EQ(host::refusalText(host::readPlainFile(folder / "ten.txt", 9), 9, "a line"),
              "holds more than 9 bytes, the most a line may hold");
    // The first bytes and the lines of a FIFO or a device are none either.
    EXPECT_FALSE(host::readFileBytes(folder / "fifo", 4));
    EXPECT_FALSE(host::readFileBytes("/dev/zero", 4));
    EXPECT_FALSE(host::LineReader(folder / "fifo").isOpen());
    fs::remove_all(folder);
}

}  // namespace
