// The question before a link starts a host program from a drive that is
// not the user's own: "No" runs nothing, "Once" runs it and asks again the
// next time, "Always" makes the drive the user's own, for this run and the
// next. On the user's own drive nothing is asked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixture_drive.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/screen_text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAfterStartUp = "wait 5\n";
constexpr const char* kClickOne = "click 51 35\nwait 0.5\n";

class HostProgramQuestion : public ::testing::Test {
protected:
    HostProgramQuestion() : driveFolder_(test::makeTempFolder("question-drive")) {
        test::FixtureDrive drive;
        drive.readableFont = true;
        drive.links[1] = test::linkFile("Mark", "C:\\", "C:\\MARK.SH 1");
        drive.writeTo(driveFolder_);
        std::ofstream(driveFolder_ / "MARK.SH") << "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/marks.txt\"\n";
        chmod((driveFolder_ / "MARK.SH").c_str(), 0755);
    }
    ~HostProgramQuestion() override { fs::remove_all(driveFolder_); }

    test::ShellRun runOnForeignDrive(const std::string& script) const {
        return test::runShellOnForeignDrive(driveFolder_, std::string(kAfterStartUp) + script);
    }
    std::string marks() const { return test::readWholeFile(driveFolder_ / "marks.txt"); }

    fs::path driveFolder_;
};

TEST_F(HostProgramQuestion, NoRunsNothingAndOnceAsksAgainTheNextTime) {
    const test::ShellRun r = runOnForeignDrive(std::string(kClickOne) + "screenshot question.png\nkey n\nwait 1\n" +
                                               kClickOne + "key esc\nwait 1\n" + kClickOne + "key o\nwait 2\n" +
                                               kClickOne + "key n\nwait 1\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(marks(), "1\n");
    const std::optional<host::RgbImage> question = test::readPng(r.folder / "question.png");
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(test::readDialogText(*question, 140, 165, 0), "This drive is not one of your own.");
    EXPECT_EQ(test::readDialogText(*question, 150, 215, 0), "C:\\MARK.SH 1");
}

TEST_F(HostProgramQuestion, AlwaysMakesTheDriveTheUsersOwnForThisRunAndTheNext) {
    const test::ShellRun first = runOnForeignDrive(std::string(kClickOne) + "key a\nwait 2\n" + kClickOne + "wait 2\n");
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    EXPECT_EQ(marks(), "1\n1\n");
    const test::ShellRun second = runOnForeignDrive(std::string(kClickOne) + "wait 2\n");
    ASSERT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_EQ(marks(), "1\n1\n1\n");
}

// On the user's own drive the link runs at once; a copy of it is a
// stranger's until the user says so.
TEST_F(HostProgramQuestion, TheUsersOwnDriveRunsAtOnceAndACopyOfItAsks) {
    const fs::path copy = test::makeTempFolder("question-copy");
    fs::copy(driveFolder_, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const test::ShellRun own = test::runShell(driveFolder_, std::string(kAfterStartUp) + kClickOne + "wait 2\n");
    EXPECT_EQ(own.exitStatus, 0) << own.standardError;
    EXPECT_EQ(marks(), "1\n");
    const test::ShellRun copied =
        test::runShellOnForeignDrive(copy, std::string(kAfterStartUp) + kClickOne + "wait 2\nkey n\nwait 1\n");
    EXPECT_EQ(copied.exitStatus, 0) << copied.standardError;
    EXPECT_FALSE(fs::exists(copy / "marks.txt"));
    fs::remove_all(copy);
}

}  // namespace
