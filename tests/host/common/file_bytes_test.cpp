// Files read and written through stdio: lines split as getline splits them,
// reads cut at their limit, failures reported rather than taken as empty.
#include <gtest/gtest.h>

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

TEST(FileBytesTest, ReadsAndWritesWholeFilesOrSayTheyFailed) {
    const fs::path folder = test::makeTempFolder("file-bytes");
    // More than one piece of the reader's buffer.
    std::string bytes(10000, 'x');
    bytes[9999] = '\0';
    ASSERT_TRUE(host::writeFileBytes(folder / "file.bin", bytes));
    EXPECT_EQ(test::readWholeFile(folder / "file.bin"), bytes);
    EXPECT_EQ(host::readFileBytes(folder / "file.bin"), bytes);
    EXPECT_EQ(host::readFileBytes(folder / "file.bin", 4), "xxxx");
    EXPECT_EQ(host::readFileBytes(folder / "file.bin", 0), "");
    // A shorter content replaces the longer one whole.
    ASSERT_TRUE(host::writeFileBytes(folder / "file.bin", "ab"));
    EXPECT_EQ(host::readFileBytes(folder / "file.bin", 4), "ab");

    EXPECT_FALSE(host::readFileBytes(folder / "missing.bin"));
    EXPECT_FALSE(host::readFileBytes(folder)) << "a folder has no bytes to read";
    EXPECT_FALSE(host::writeFileBytes(folder / "missing" / "file.bin", "ab"));
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(host::writeFileBytes("/dev/full", "ab")) << "a full disk";
    }
    fs::remove_all(folder);
}

}  // namespace
