// The port log file: the line format and the collapsing of repeated reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/common/port_log_file.h"
#include "support/temp_folder.h"

namespace {

std::string readText(const std::filesystem::path& path) {
    // Binary mode keeps the line ends as the log wrote them, so the comparison covers each byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PortLogTest, RunsOfIdenticalReadsBecomeOneLine) {
    std::filesystem::path folder = test::makeTempFolder("port-log");
    std::filesystem::path file = folder / "ports.log";
    {
        // The log has a block of its own because the file is read back only after its destructor
        // has run.
        host::PortLogFile log(file);
        ASSERT_TRUE(log.isOpen());
        for (int i = 0; i < 3; ++i) log.recordRead(0x22C, 0xFF);
        log.recordRead(0x22C, 0x7F);  // same port, other value
        log.recordWrite(0x226, 0x01);
        log.recordRead(0x22A, 0xAA);
        log.recordRead(0x22A, 0xAA);
        log.recordWrite(0x226, 0x01);  // identical writes are never merged
        log.recordWrite(0x226, 0x01);
        // The same read came before the writes, but they ended that run: it is logged as x2
        // earlier and this one starts anew, without a count.
        log.recordRead(0x22A, 0xAA);
        log.recordRead(0x22E, 0xAA);  // other port, same value
        log.recordRead(0x22A, 0xAA);
        // A long run checks that the count is not cut to a few digits. The port is padded to four
        // hex digits and the value is printed in capitals, 0008 and 0C.
        for (int i = 0; i < 12345; ++i) log.recordRead(0x0008, 0x0c);
        // The run still open at the end is written when the log is destroyed.
    }
    EXPECT_EQ(readText(file),
              "R 022C FF x3\n"
              "R 022C 7F\n"
              "W 0226 01\n"
              "R 022A AA x2\n"
              "W 0226 01\n"
              "W 0226 01\n"
              "R 022A AA\n"
              "R 022E AA\n"
              "R 022A AA\n"
              "R 0008 0C x12345\n");
    std::filesystem::remove_all(folder);
}

TEST(PortLogTest, CloseFlushesAndLaterAccessesAreIgnored) {
    std::filesystem::path folder = test::makeTempFolder("port-log");
    std::filesystem::path file = folder / "ports.log";
    host::PortLogFile log(file);
    log.recordWrite(0xFFFF, 0xAB);
    log.recordRead(0x0388, 0x06);
    // A single read is still an open run here, since an equal one could follow, so closing has to
    // write it out before the file is read.
    log.close();
    EXPECT_EQ(readText(file), "W FFFF AB\nR 0388 06\n");
    log.recordWrite(0x0001, 0x02);
    // A second close must add nothing, neither the ignored write nor the last run again.
    log.close();
    EXPECT_EQ(readText(file), "W FFFF AB\nR 0388 06\n");
    std::filesystem::remove_all(folder);
}

TEST(PortLogTest, UnwritablePathLogsNothing) {
    host::PortLogFile log("/nonexistent-folder/ports.log");
    EXPECT_FALSE(log.isOpen());
    // Without an open file, recording and closing must simply do nothing; getting through both
    // calls is the check.
    log.recordRead(0x60, 0x1C);
    log.close();
}

}  // namespace
