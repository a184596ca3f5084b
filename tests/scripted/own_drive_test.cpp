// The program as a user starts it, from the build: without --drive it runs
// on a drive of the user's own, made from the demo drive once and kept;
// --init-drive and --check-drive; and no window without a display.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

// Starts the built binary as a child process and judges it by exit status, by its exact output and
// by the files it leaves. A fixture gives each test a temporary base folder with an empty HOME
// inside it, so a drive made on first start lands there and not in the real home. run() fixes that
// environment and runHeadless() adds a script file on top of it. The tests without a display call
// the tool runner directly, because they need other variables unset. Tests that run the program
// several times build on the state the earlier runs left on disk, so their steps cannot be
// reordered.
const std::string kProgram = TESSARIN_BUILD_DIR "/tessarin";

// Writes a shell script with no commands, which ends with status 0 at once. The stream is a
// temporary, so the file is closed before its permissions change; without the execute bit a search
// of PATH would pass it over.
void writeProgram(const fs::path& path) {
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, fs::perms::owner_all);
}

class OwnDriveTest : public ::testing::Test {
protected:
    // home_ is initialised from base_, which works because base_ is declared first. HOME exists
    // but stays empty, so a test can tell whether a run made anything in it.
    OwnDriveTest() : base_(test::makeTempFolder("own-drive")), home_(base_ / "home") {
        fs::create_directories(home_);
        // Stand-ins for the host programs the demo drive's links name.
        fs::create_directories(base_ / "bin");
        // run() puts this folder first in PATH, so these names resolve here even on a machine that
        // has the real programs, and no browser or terminal opens during a test.
        for (const char* program : {"x-terminal-emulator", "xdg-open", "x-www-browser", "dosbox"})
            writeProgram(base_ / "bin" / program);
    }
    ~OwnDriveTest() override { fs::remove_all(base_); }

    // The program under a fresh HOME, without XDG_DATA_HOME, in base_.
    test::ToolRun run(std::vector<std::string> arguments) const {
        // Callers pass only the options; the program's own path goes in front as the first
        // argument.
        arguments.insert(arguments.begin(), kProgram);
        // XDG_DATA_HOME is removed so that a value from the tester's session cannot move the drive
        // away from the path ownDrive() expects. The working directory is base_, which is why a
        // script's "desk.png" is found there by desktopColour().
        return test::runTool(arguments, {{"HOME", home_.string()}, {"PATH", (base_ / "bin").string() + ":/usr/bin:/bin"}},
                             base_, {"XDG_DATA_HOME"});
    }
    test::ToolRun runHeadless(const std::string& script, std::vector<std::string> extra = {}) const {
        // Each call overwrites the same script file. The temporary stream closes at the end of the
        // statement, so the whole script is on disk before the program reads it.
        std::ofstream(base_ / "script.txt") << script;
        std::vector<std::string> arguments = {"--headless", "--script", (base_ / "script.txt").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run(arguments);
    }
    // The place expected under HOME when XDG_DATA_HOME is not set. This only builds the path; the
    // folder exists once a run has made it.
    fs::path ownDrive() const { return home_ / ".local" / "share" / "tessarin" / "drive-c"; }
    // Samples one pixel in the middle of a 640 by 480 screen. An unreadable picture gives -1,
    // which is no palette index, so the comparison fails instead of the test crashing.
    int desktopColour() const {
        auto image = test::readPng(base_ / "desk.png");
        return image ? test::paletteIndexAt(*image, 320, 240) : -1;
    }

    fs::path base_;
    fs::path home_;
};

TEST_F(OwnDriveTest, IsMadeFromTheDemoDriveOnceAndKeepsTheUsersChanges) {
    const std::string script = "wait 6\nscreenshot desk.png\n";
    const test::ToolRun first = runHeadless(script);
    ASSERT_EQ(first.exitStatus, 0) << first.errors;
    // The whole of standard error is compared, so any further warning on a first start fails the
    // test too.
    EXPECT_EQ(first.errors, "tessarin: made your drive C: in " + ownDrive().string() + " from the demo drive\n");
    EXPECT_EQ(test::readWholeFile(ownDrive() / "DONT-DEL.ETE"),
              test::readWholeFile(fs::path(TESSARIN_BUILD_DIR) / "demo-drive" / "DONT-DEL.ETE"));
    EXPECT_EQ(desktopColour(), 3);

    // The user paints the desktop blue; the next start keeps it, silently.
    const fs::path settings = ownDrive() / "TESSARIN" / "tessarin.ini";
    std::string text = test::readWholeFile(settings);
    // The searched text is 14 bytes long: 9 for "[colours]", 2 for each CR LF and 1 for the digit.
    // The new text has the same length, so the rest of the file keeps its place. If the section
    // were not found, replace() would throw and the test would fail.
    text.replace(text.find("[colours]\r\n3\r\n"), 14, "[colours]\r\n1\r\n");
    std::ofstream(settings, std::ios::binary) << text;
    const test::ToolRun second = runHeadless(script);
    ASSERT_EQ(second.exitStatus, 0) << second.errors;
    EXPECT_EQ(second.errors, "");
    // The second run writes over the first run's desk.png. Had it written no picture, the old one
    // would still give 3 here and not 1.
    EXPECT_EQ(desktopColour(), 1);

    // The drive the shell runs on is the one --check-drive looks at.
    const test::ToolRun check = run({"--check-drive"});
    EXPECT_EQ(check.exitStatus, 0) << check.output;
    EXPECT_EQ(check.output, "The drive in " + ownDrive().string() + " has no problems the shell would meet.\n");
}

// Silence alone could also mean that no drive was made, so the settings file is looked for as
// well.
TEST_F(OwnDriveTest, QuietMakesItWithoutAWord) {
    const test::ToolRun quiet = runHeadless("wait 1\n", {"--quiet"});
    ASSERT_EQ(quiet.exitStatus, 0) << quiet.errors;
    EXPECT_EQ(quiet.errors, "");
    EXPECT_TRUE(fs::is_regular_file(ownDrive() / "TESSARIN" / "tessarin.ini"));
}

TEST_F(OwnDriveTest, TrustDriveTakesOnlyAFolder) {
    const fs::path copied = base_ / "copied";
    fs::create_directories(copied);
    const test::ToolRun trusted = run({"--trust-drive", copied.string()});
    EXPECT_EQ(trusted.exitStatus, 0) << trusted.errors;
    EXPECT_EQ(trusted.errors, "tessarin: the drive in " + copied.string() +
                                  " is your own now: its links run host programs without asking\n");
    std::ofstream(base_ / "file") << "no drive";
    EXPECT_EQ(run({"--trust-drive", (base_ / "file").string()}).exitStatus, 2);
    EXPECT_EQ(run({"--trust-drive", (base_ / "missing").string()}).exitStatus, 2);
}

TEST_F(OwnDriveTest, InitDriveMakesAFreshDriveOnlyInAnEmptyFolder) {
    const fs::path made = base_ / "mine";
    const test::ToolRun init = run({"--init-drive", made.string()});
    ASSERT_EQ(init.exitStatus, 0) << init.errors;
    EXPECT_EQ(init.errors, "tessarin: made a fresh drive C: in " + made.string() + "\n");
    // Making a drive in a named folder must not make the user's own drive as a side effect; the
    // last check of this test relies on that.
    EXPECT_FALSE(fs::exists(ownDrive()));

    // The same option in its form with an equals sign. The folder now holds the drive just made,
    // so the request is refused.
    const test::ToolRun again = run({"--init-drive=" + made.string()});
    EXPECT_EQ(again.exitStatus, 2);
    EXPECT_NE(again.errors.find("is not empty"), std::string::npos) << again.errors;

    // A good drive, then one that lost a link file: one line, status 1.
    EXPECT_EQ(run({"--check-drive", made.string()}).exitStatus, 0);
    fs::remove(made / "TESSARIN" / "desktop" / "12.lnk");
    const test::ToolRun check = run({"--check-drive", made.string()});
    EXPECT_EQ(check.exitStatus, 1);
    EXPECT_EQ(check.output, "C:\\TESSARIN\\desktop\\12.lnk (" + (made / "TESSARIN" / "desktop" / "12.lnk").string() +
                                "): the file is missing: the shell ends at start with \"File not found\". Fix: make "
                                "it, or copy it from the demo drive (tessarin --init-drive DIR).\n");

    // Nothing to check before the user's drive is made.
    EXPECT_EQ(run({"--check-drive"}).exitStatus, 2);
}

TEST_F(OwnDriveTest, WithoutADisplayThereIsNoWindowButOneLineAndNothingIsMade) {
    const std::string message =
        "tessarin: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set): use --headless "
        "to run without a window, or set DISPLAY\n";
    // The display variables must be absent, not just empty by chance, or a tester's desktop
    // session would let the window open.
    const std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_DATA_HOME"};
    const test::ToolRun windowless =
        test::runTool({kProgram, "--drive", "C=" + (fs::path(TESSARIN_BUILD_DIR) / "demo-drive").string()}, {}, base_,
                      unset);
    EXPECT_EQ(windowless.exitStatus, 2);
    EXPECT_EQ(windowless.errors, message);
    // On the user's own drive, which the first start would make: under a
    // fresh HOME nothing at all is made.
    const test::ToolRun firstStart = test::runTool({kProgram}, {{"HOME", home_.string()}}, base_, unset);
    EXPECT_EQ(firstStart.exitStatus, 2);
    EXPECT_EQ(firstStart.errors, message);
    // The refusal has to come before the drive is made: even an empty .local folder would fail
    // this.
    EXPECT_TRUE(fs::is_empty(home_));
}

// Every file below `folder` and its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] = test::readWholeFile(entry.path());
    return files;
}

TEST_F(OwnDriveTest, LineEndsOfLinuxEditorsAreNamedAtStartAndMendedByFix) {
    const fs::path drive = base_ / "drive";
    ASSERT_EQ(run({"--init-drive", drive.string()}).exitStatus, 0);
    // Four files as a Linux editor saves them, one of them only in part.
    auto lfOnly = [](std::string text) {
        std::string out;
        for (char c : text)
            if (c != '\r') out += c;
        return out;
    };
    const std::vector<std::string> edited = {"DONT-DEL.ETE", "TESSARIN/desktop/3.lnk", "TESSARIN/tessarin.ini"};
    for (const std::string& name : edited) {
        // The file is read in full before the next line opens it for writing, since opening
        // truncates it.
        const std::string text = lfOnly(test::readWholeFile(drive / name));
        std::ofstream(drive / name, std::ios::binary) << text;
    }
    std::ofstream(drive / "TESSARIN/tsx.ini", std::ios::binary) << "3\n";
    // Taken after the edits, so untouched files are expected byte for byte as they are now; the
    // entries of the edited ones are then replaced by their mended form.
    std::map<std::string, std::string> expected = filesBelow(drive);
    for (const std::string& name : edited) {
        std::string crLf;
        // Every CR was stripped before, so each LF can become CR LF without doubling: "3\n" gives
        // "3\r\n".
        for (char c : expected[name]) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        expected[name] = crLf;
    }
    expected["TESSARIN/tsx.ini"] = "3\r\n";

    // A start only warns: the run ends with status 0, and the check that follows still finds all
    // four files unmended.
    const test::ToolRun started = runHeadless("", {"--drive", "C=" + drive.string()});
    EXPECT_EQ(started.exitStatus, 0);
    EXPECT_EQ(started.errors, "tessarin: lines that end in LF alone, which the shell does not read as lines, in "
                              "C:\\DONT-DEL.ETE, C:\\TESSARIN\\desktop\\3.lnk, C:\\TESSARIN\\tessarin.ini, "
                              "C:\\TESSARIN\\tsx.ini: tessarin --check-drive --fix " +
                                  drive.string() + " rewrites them with CR LF\n");

    const test::ToolRun found = run({"--check-drive", drive.string()});
    EXPECT_EQ(found.exitStatus, 1);
    // One line for each file, and status 1 because problems remain.
    EXPECT_EQ(std::count(found.output.begin(), found.output.end(), '\n'), 4) << found.output;

    const test::ToolRun fixed = run({"--check-drive", "--fix", drive.string()});
    EXPECT_EQ(fixed.exitStatus, 0) << fixed.output << fixed.errors;
    EXPECT_EQ(fixed.output, "Fixed the line ends of C:\\DONT-DEL.ETE (" + (drive / "DONT-DEL.ETE").string() + ")\n" +
                                "Fixed the line ends of C:\\TESSARIN\\desktop\\3.lnk (" +
                                (drive / "TESSARIN/desktop/3.lnk").string() + ")\n" +
                                "Fixed the line ends of C:\\TESSARIN\\tessarin.ini (" +
                                (drive / "TESSARIN/tessarin.ini").string() + ")\n" +
                                "Fixed the line ends of C:\\TESSARIN\\tsx.ini (" + (drive / "TESSARIN/tsx.ini").string() +
                                ")\nThe drive in " + drive.string() + " has no problems the shell would meet.\n");
    // Only the four files changed, and in them only the line ends.
    const std::map<std::string, std::string> after = filesBelow(drive);
    EXPECT_EQ(after.size(), expected.size());
    // count() comes first because at() throws for a missing name. Together with the size
    // comparison this catches lost, added and altered files.
    for (const auto& [name, bytes] : expected) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
    EXPECT_EQ(run({"--check-drive", drive.string()}).exitStatus, 0);
    // Without --check-drive the option is refused.
    EXPECT_EQ(run({"--fix"}).exitStatus, 2);
}

TEST_F(OwnDriveTest, OneShellRunsOnADriveAtATime) {
    // The first run's link runs a program that waits until the test lets it
    // end (the demo drive's start sound plays before the desktop is up).
    const fs::path drive = base_ / "drive";
    ASSERT_EQ(run({"--init-drive", drive.string()}).exitStatus, 0);
    // The program creates "held" to show it is running, then polls for "go". Both paths come from
    // $0, so they lie in the drive's root whatever the working directory is.
    std::ofstream(drive / "HOLD.SH") << "#!/bin/sh\ntouch \"$(dirname \"$0\")/held\"\n"
                                         "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n";
    fs::permissions(drive / "HOLD.SH", fs::perms::owner_all);
    std::ofstream(drive / "TESSARIN" / "desktop" / "1.lnk") << "y\r\nHold\r\nC:\\\r\nC:\\HOLD.SH\r\n";
    const std::map<std::string, std::string> environment = {{"PATH", (base_ / "bin").string() + ":/usr/bin:/bin"}};
    // startShell() returns while the shell is still running, which lets the test start others
    // beside it. The click runs the link written above.
    const test::StartedShell first = test::startShell(drive, "wait 10\nclick 50 35\nwait 1\n", {}, environment);
    while (!fs::exists(drive / "held")) std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // Both a second shell and a fixing check are refused, as either could write to the drive.
    for (const std::vector<std::string>& second :
         {std::vector<std::string>{"--headless", "--drive", "C=" + drive.string()},
          std::vector<std::string>{"--check-drive", "--fix", drive.string()}}) {
        const test::ToolRun refused = run(second);
        EXPECT_EQ(refused.exitStatus, 2) << second[0];
        EXPECT_NE(refused.errors.find("the drive C: in " + drive.string() + " is in use by another tessarin (process " +
                                      std::to_string(first.process) + ")"),
                  std::string::npos)
            << refused.errors;
    }
    // Only the existence of "go" counts, so an empty file is enough to let the first run finish.
    std::ofstream(drive / "go") << "";
    EXPECT_EQ(test::finishShell(first).exitStatus, 0);

    // A run that was killed leaves its lock file, which holds nothing.
    fs::remove(drive / "go");
    const test::StartedShell killed = test::startShell(drive, "wait 10\nclick 50 35\nwait 1\n", {}, environment);
    while (!fs::exists(drive / "held")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(killed.process, SIGKILL);
    test::finishShell(killed);
    std::ofstream(drive / "go") << "";
    EXPECT_EQ(run({"--headless", "--drive", "C=" + drive.string()}).exitStatus, 0);
}

// The demo drive's pc1 and pc2 are markers without the execute bit, at the
// root of C:, found through PATH from a link's directory: the installed
// helper runs and says what its power.ini lacks.
TEST_F(OwnDriveTest, ThePowerCommandsRunFromAnyCurrentDirectory) {
    for (const char* choice : {"1", "2"}) {
        SCOPED_TRACE(choice);
        const test::ToolRun r = runHeadless(std::string("wait 6\nkey esc\nwait 1\nkey ") + choice +
                                                "\nwait 0.5\nkey esc\nwait 3\n",
                                            {"--quiet", "--cwd", "C:\\TESSARIN"});
        EXPECT_EQ(r.exitStatus, 0) << r.errors;
        EXPECT_EQ(r.errors.find("Bad command or file name"), std::string::npos) << r.errors;
        const std::string said = choice == std::string("1") ? "pc1: switching off is not configured"
                                                            : "pc2: restarting is not configured";
        EXPECT_NE(r.errors.find(said), std::string::npos) << r.errors;
    }
}

// A quick start has the desktop up at 0.3 s while the start sound (the
// speaker player's, 1.5 s long) plays on; the desktop is the one a normal
// start shows when its sound has ended.
TEST_F(OwnDriveTest, AQuickStartShowsTheDesktopWhileTheStartSoundPlays) {
    const test::ToolRun quick =
        runHeadless("wait 0.3\nscreenshot early.png\nwait 2\n", {"--quiet", "--quick-start", "--audio-out", "quick.wav"});
    ASSERT_EQ(quick.exitStatus, 0) << quick.errors;
    const test::ToolRun normal = runHeadless("wait 8\nscreenshot late.png\n", {"--quiet"});
    ASSERT_EQ(normal.exitStatus, 0) << normal.errors;
    const std::string late = test::readWholeFile(base_ / "late.png");
    ASSERT_FALSE(late.empty());
    EXPECT_EQ(test::readWholeFile(base_ / "early.png"), late);

    // The capture: 16-bit stereo after a 44-byte header; loud from the start
    // to beyond the screenshot.
    const std::string bytes = test::readWholeFile(base_ / "quick.wav");
    const auto loudAt = [&](double seconds) {
        const std::size_t first = 44 + static_cast<std::size_t>(seconds * 44100) * 4;
        int loudest = 0;
        for (std::size_t i = first; i + 1 < bytes.size() && i < first + 4410 * 4; i += 4)
            loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(
                                            static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8))));
        return loudest > 1000;
    };
    EXPECT_TRUE(loudAt(0.05));
    EXPECT_TRUE(loudAt(1.0)) << "the sound plays on after the desktop is up";
    EXPECT_FALSE(loudAt(1.9));
}

}  // namespace
