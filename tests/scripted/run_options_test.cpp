// The script and the output files of a headless run, seen through the real
// binary: whatever it cannot read or write fails the run with status 2 and
// one line, never silently.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixture_drive.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the real binary on a fixture drive with scripts and output paths that are good or bad on
// purpose, and checks exit status, standard error and the files produced. A second temporary
// folder holds the inputs and the unreachable paths, so the drive itself stays as written.
// Failures at the start are told from failures during a run by a later screenshot: it is missing
// in the first case and present in the second. Each run returns its own output folder, which the
// test removes after looking into it.
class ScriptedRunOptions : public ::testing::Test {
protected:
    ScriptedRunOptions() : driveFolder(test::makeTempFolder("scripted-drive")), elsewhere(test::makeTempFolder("outputs")) {
        test::FixtureDrive().writeTo(driveFolder);
    }
    ~ScriptedRunOptions() override {
        fs::remove_all(driveFolder);
        fs::remove_all(elsewhere);
    }

    // Counts line feeds, so a last line without one is not counted.
    static long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

    fs::path driveFolder;
    fs::path elsewhere;
};

// /dev/null would read as empty, yet it is refused for being a device, while an empty regular file
// is accepted at the end.
TEST_F(ScriptedRunOptions, AScriptMustBeAReadableFileOrPipeOfBoundedSize) {
    const fs::path large = elsewhere / "large.txt";
    // 8 * 1024 * 1024 + 1 is 8388609 bytes, one more than the limit, so this tests the boundary
    // itself.
    std::ofstream(large) << std::string(8 * 1024 * 1024 + 1, '#');
    struct Case {
        std::string script;
        std::string message;
    };
    for (const Case& c : {Case{elsewhere.string(), "tessarin: the script " + elsewhere.string() + " is not a file or a pipe\n"},
                          Case{"/dev/null", "tessarin: the script /dev/null is not a file or a pipe\n"},
                          Case{(elsewhere / "missing.txt").string(),
                               "tessarin: cannot read the script " + (elsewhere / "missing.txt").string() + "\n"},
                          Case{large.string(), "tessarin: the script " + large.string() +
                                                   " holds more than 8 MiB, the most a script may hold\n"}}) {
        // The script under test comes in through the extra arguments. The final screenshot serves
        // as a trace: it would exist if the run had got as far as its end.
        test::ShellRun result =
            test::runShell(driveFolder, "", {"--script", c.script, "--final-screenshot", "end.png"});
        EXPECT_EQ(result.exitStatus, 2) << c.script;
        EXPECT_EQ(result.standardError, c.message);
        // Nothing ran.
        EXPECT_FALSE(fs::exists(result.folder / "end.png")) << c.script;
        fs::remove_all(result.folder);
    }
    // An empty file is an empty script.
    test::ShellRun empty = test::runShell(driveFolder, "");
    EXPECT_EQ(empty.exitStatus, 0) << empty.standardError;
    fs::remove_all(empty.folder);
}

TEST_F(ScriptedRunOptions, AScriptComesThroughANamedPipe) {
    const fs::path pipe = elsewhere / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The shell is started without waiting for it, because the pipe has no writer yet; waiting
    // here would block both sides for good. The writer closes the pipe at the end of its
    // statement, which gives the shell the end of the script.
    const test::StartedShell started = test::startShell(driveFolder, "", {"--script", pipe.string()});
    // The writer's open waits for the shell's.
    std::ofstream(pipe) << "wait 5\nscreenshot piped.png\n";
    test::ShellRun result = test::finishShell(started);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(fs::is_regular_file(result.folder / "piped.png"));
}

TEST_F(ScriptedRunOptions, AnOutputThatCannotBeMadeStopsTheStart) {
    // The parent folder is never made, so opening the file fails whatever rights the tester has.
    const std::string nowhere = (elsewhere / "missing" / "out").string();
    struct Case {
        std::string option;
        std::string message;
    };
    // The three outputs are tried one at a time, so each message is seen alone.
    for (const Case& c : {Case{"--text-out", "tessarin: cannot write the text output " + nowhere + "\n"},
                          Case{"--audio-out", "tessarin: cannot write the audio capture " + nowhere + "\n"},
                          Case{"--port-log", "tessarin: cannot write the port log " + nowhere + "\n"}}) {
        test::ShellRun result =
            test::runShell(driveFolder, "wait 1\n", {c.option, nowhere, "--final-screenshot", "end.png"});
        EXPECT_EQ(result.exitStatus, 2) << c.option;
        EXPECT_EQ(result.standardError, c.message);
        EXPECT_FALSE(fs::exists(result.folder / "end.png")) << c.option;
        fs::remove_all(result.folder);
    }
}

TEST_F(ScriptedRunOptions, AScreenshotThatCannotBeWrittenFailsTheRunThatGoesOn) {
    const std::string nowhere = (elsewhere / "missing" / "shot.png").string();
    // The second screenshot shows that the script went on after the failed one; the failure is
    // remembered and decides the exit status.
    test::ShellRun inScript =
        test::runShell(driveFolder, "wait 1\nscreenshot " + nowhere + "\nwait 1\nscreenshot later.png\n");
    EXPECT_EQ(inScript.exitStatus, 2);
    EXPECT_EQ(inScript.standardError, "tessarin: cannot write the screenshot " + nowhere + "\n");
    EXPECT_TRUE(fs::exists(inScript.folder / "later.png"));
    fs::remove_all(inScript.folder);

    // The same failure once the script is over, where no later step could show it: status 2 and a
    // single line are what is left to check.
    test::ShellRun atTheEnd = test::runShell(driveFolder, "wait 1\n", {"--final-screenshot", nowhere});
    EXPECT_EQ(atTheEnd.exitStatus, 2);
    EXPECT_EQ(lines(atTheEnd.standardError), 1) << atTheEnd.standardError;
    fs::remove_all(atTheEnd.folder);
}

}  // namespace
