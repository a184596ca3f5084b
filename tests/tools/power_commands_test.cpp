// pc1 and pc2 copied into a folder of their own, with and without a power.ini.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

// Checks how pc1 and pc2 act on the power.ini beside them: pc1 runs its off= command and pc2 its
// restart= command. Each test gets a fresh folder with copies of both programs, so a settings file
// written there affects that test alone. The commands used are harmless: touch leaves a file as
// proof of the run, and a path that does not exist provokes the failure.
class PowerCommandsTest : public ::testing::Test {
protected:
    PowerCommandsTest() : folder_(test::makeTempFolder("power")) {
        for (const char* name : {"pc1", "pc2"})
            fs::copy_file(fs::path(TESSARIN_BUILD_DIR "/tools/power_commands") / name, folder_ / name);
    }
    ~PowerCommandsTest() override {
        // The error_code overload keeps a failed clean-up from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // As the shell's headless runs start them: no pause to read the line.
    test::ToolRun run(const char* name) { return test::runTool({(folder_ / name).string()}, {{"TESSARIN_HEADLESS", "1"}}); }

    fs::path folder_;
};

TEST_F(PowerCommandsTest, WithoutAConfiguredCommandTheySaySoAndDoNothing) {
    // The programs name the resolved path. canonical needs a path that exists, so it is applied to
    // the folder and the file name is added afterwards.
    const std::string settings = (fs::canonical(folder_) / "power.ini").string();
    const std::string offLine = "pc1: switching off is not configured: put a line off=COMMAND (for example "
                                "off=systemctl poweroff) into " + settings + "\n";
    const std::string restartLine = "pc2: restarting is not configured: put a line restart=COMMAND (for example "
                                    "restart=systemctl reboot) into " + settings + "\n";
    // No file; then the sample's empty values and comments.
    for (int round = 0; round < 2; ++round) {
        test::ToolRun off = run("pc1");
        EXPECT_EQ(off.output, offLine);
        EXPECT_EQ(off.exitStatus, 3);
        test::ToolRun restart = run("pc2");
        EXPECT_EQ(restart.output, restartLine);
        EXPECT_EQ(restart.exitStatus, 3);
        // Prepares the second round. The copy is made again after that round, hence
        // overwrite_existing.
        fs::copy_file(TESSARIN_SOURCE_DIR "/demo/drive/power.ini", folder_ / "power.ini",
                      fs::copy_options::overwrite_existing);
    }
}

// A power.ini that is a FIFO or a device is not waited on or read whole:
// it is said, and nothing is configured.
TEST_F(PowerCommandsTest, ASettingsFileThatIsNoPlainFileConfiguresNothing) {
    ASSERT_EQ(mkfifo((folder_ / "power.ini").c_str(), 0600), 0);
    test::ToolRun fifo = run("pc1");
    EXPECT_EQ(fifo.exitStatus, 3);
    EXPECT_NE(fifo.output.find("power.ini is not a plain file"), std::string::npos) << fifo.output;
    fs::remove(folder_ / "power.ini");
    fs::create_symlink("/dev/zero", folder_ / "power.ini");
    EXPECT_EQ(run("pc2").exitStatus, 3);
}

TEST_F(PowerCommandsTest, TheConfiguredCommandRunsWithoutAShell) {
    const fs::path offMark = folder_ / "switched off";
    const fs::path restartMark = folder_ / "restarted";
    // One file covers the reader's tolerance: a comment, a blank before the key, capitals, blanks
    // around the equals sign, a quoted path with a space, and CRLF line ends. Through a shell, the
    // semicolon in the last word would end the touch command, and no file named ;echo would
    // appear.
    test::writeFileContent(folder_ / "power.ini", "; mine\r\n OFF = touch \"" + offMark.string() + "\"\r\nrestart=touch " +
                                                      restartMark.string() + " " + (folder_ / ";echo").string() + "\r\n");
    EXPECT_EQ(run("pc1").exitStatus, 0);
    EXPECT_TRUE(fs::exists(offMark));
    EXPECT_FALSE(fs::exists(restartMark));
    EXPECT_EQ(run("pc2").exitStatus, 0);
    EXPECT_TRUE(fs::exists(restartMark));
    EXPECT_TRUE(fs::exists(folder_ / ";echo"));  // a word like any other, not a second command
}

TEST_F(PowerCommandsTest, ACommandThatCannotStartIsReported) {
    test::writeFileContent(folder_ / "power.ini", "off=/nonexistent/poweroff now\n");
    test::ToolRun off = run("pc1");
    EXPECT_EQ(off.exitStatus, 1);
    // rfind with position 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(off.output.rfind("pc1: cannot run /nonexistent/poweroff", 0), 0u) << off.output;
}

}  // namespace
