// The hand-off of DOS programs to DOSBox: a stand-in dosbox on PATH shows
// what DOSBox is given; the real one, when installed, runs tiny programs.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/system/end_signals.h"
#include "platform/dos_emulator.h"
#include "host/system/host_programs.h"
#include "support/saved_variable.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& file) {
    // A file that cannot be opened gives an empty string, the same as an empty file, so checks for
    // absence use fs::exists instead.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces a file of the same name and creates its folder first. The temporary stream closes at
// the end of the statement, so the bytes are in the file before the caller starts a program that
// reads them.
void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// PATH and TMPDIR point into the test's own folders while it runs.
class DosEmulatorTest : public ::testing::Test {
protected:
    // The SavedVariable members are constructed before this body runs, so they exist by the time
    // TMPDIR changes. PATH is not touched here, which is what lets RealDosBoxTest look for an
    // installed dosbox.
    DosEmulatorTest()
        : root_(test::makeTempFolder("dos-emulator")), images(root_ / "images"), record(root_ / "record"),
          tmp(root_ / "tmp"), tools(root_ / "bin") {
        for (const fs::path& folder : {images, record, tmp, tools}) fs::create_directories(folder);
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~DosEmulatorTest() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        fs::remove_all(root_, ignored);
    }

    // A dosbox that keeps what it was given in `record`, runs `last` and
    // ends with `status`, its last line of output "stand-in ends".
    void installStandIn(int status, const std::string& last = "") {
        // $1 is "-conf" and $2 the configuration's path, whose folder also holds the C link and,
        // for a copied image, D. These are copied while the script runs because the private folder
        // is gone once the run returns. `last` comes before the final exit, so a `last` that exits
        // by itself decides the status instead of `status`.
        writeBytes(tools / "dosbox",
                   "#!/bin/sh\n"
                   "r=" + record.string() + "\n"
                   "[ -e \"$r/before\" ] && echo yes > \"$r/started-after-before\"\n"
                   "printf '%s\\n' \"$@\" > \"$r/arguments\"\n"
                   "cp \"$2\" \"$r/dosbox.conf\"\n"
                   "folder=$(dirname \"$2\")\n"
                   "readlink \"$folder/C\" > \"$r/c-link\"\n"
                   "[ -d \"$folder/D\" ] && cp -r \"$folder/D\" \"$r/D\"\n"
                   "printf '%s' \"$SDL_VIDEO_WINDOW_POS\" > \"$r/window-position\"\n"
                   "printf '%s|%s|%s|%s\\n' \"$SDL_VIDEODRIVER\" \"$SDL_AUDIODRIVER\" \"$HOME\" \"$PWD\" > \"$r/environment\"\n"
                   "echo DOSBox chatter\necho stand-in ends\n" + last + "\n"
                   "exit " + std::to_string(status) + "\n");
        // A file made through ofstream has no execute permission, and the script has to be started
        // as a program.
        fs::permissions(tools / "dosbox", fs::perms::owner_all, fs::perm_options::add);
        // PATH is replaced, not extended, so a dosbox installed on the machine cannot be found in
        // place of the script.
        setenv("PATH", tools.c_str(), 1);
    }

    // The image is written anew on each call, so a repeated name takes the new bytes. The shown
    // name "GAME" differs from the file names on purpose of the checks: messages are expected to
    // carry it, as in "GAME is empty".
    platform::DosProgramLaunch launchOf(const std::string& name, const std::string& bytes,
                                        platform::EmulatorDisplay display = platform::EmulatorDisplay::Headless) {
        writeBytes(images / name, bytes);
        platform::DosProgramLaunch launch;
        launch.image = images / name;
        launch.shownName = "GAME";
        launch.environment = {{"HOME", "/home/user"}};
        launch.display = display;
        return launch;
    }
    // The [autoexec] lines after "@echo off".
    std::string autoexec() const {
        std::string conf = contentOf(record / "dosbox.conf");
        std::size_t at = conf.find("[autoexec]\n@echo off\n");
        // The marker is 21 characters long: 11 for "[autoexec]" with its newline and 10 for "@echo
        // off" with its own. Without the marker the whole configuration is returned, so a failing
        // expectation prints what was there.
        return at == std::string::npos ? conf : conf.substr(at + 21);
    }
    // Works because TMPDIR names `tmp` and the tests put nothing there themselves; whatever is
    // found after a run was left by the launcher or its child.
    bool privateFoldersLeft() const { return !fs::is_empty(tmp); }

    // Must stay declared ahead of the four folders below, since their initialisers are built from
    // it and members are initialised in declaration order.
    fs::path root_;
    fs::path images, record, tmp, tools;

private:
    test::SavedVariable path_{"PATH"}, tmpdir_{"TMPDIR"};
};

TEST_F(DosEmulatorTest, TheImageIsPresentedUnderANameDosBoxRuns) {
    installStandIn(0);
    struct Case {
        const char* name;
        std::string bytes;
        const char* runLine;
        const char* copy;  // the copy on D:, or nullptr when the image runs where it is
    };
    // The rows pin down how names are formed. An image whose name DOS can run stays on C:.
    // Otherwise a copy goes to D:, with the extension .EXE when the bytes begin with "MZ" and .COM
    // when not. "Spel van mij.com" loses its spaces, is raised to capitals and cut to eight
    // characters, giving SPELVANM.COM; ".hidden" leaves no usable base name and becomes
    // PROGRAM.COM.
    const Case cases[] = {
        {"hetspel.qsx", "\xB4\x4C\xCD\x21", "D:\\HETSPEL.COM", "HETSPEL.COM"},
        {"hetspel.qsx", "MZ\x02\x00", "D:\\HETSPEL.EXE", "HETSPEL.EXE"},
        {"GAME.EXE", "MZ\x02\x00", "C:\\GAME.EXE", nullptr},
        {"tiny.com", "\xC3", "C:\\TINY.COM", nullptr},
        {"Spel van mij.com", "\xC3", "D:\\SPELVANM.COM", "SPELVANM.COM"},
        {"a%b.exe", "MZ", "D:\\AB.EXE", "AB.EXE"},
        {"verylongname.exe", "MZ", "D:\\VERYLONG.EXE", "VERYLONG.EXE"},
        {".hidden", "\xC3", "D:\\PROGRAM.COM", "PROGRAM.COM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh folder, the D copied for the second row would still be there for the
        // third, which expects none.
        fs::remove_all(record);
        fs::create_directories(record);
        platform::DosProgramRun run = platform::runDosProgram(launchOf(c.name, c.bytes));
        EXPECT_EQ(run.result, platform::DosProgramResult::Ran);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.message, "");

        std::string lines = autoexec();
        // Position 0 means the C: mount is the very first command after "@echo off".
        EXPECT_EQ(lines.find("mount c \""), 0u) << lines;
        EXPECT_EQ(lines.find("mount d \"") != std::string::npos, c.copy != nullptr) << lines;
        // The "c:" line precedes the run line even when the program is started from D:, so the
        // current directory is still the image's own folder.
        EXPECT_TRUE(lines.ends_with("c:\ncls\n" + std::string(c.runLine) + "\nexit\n")) << lines;
        // C: is the image's folder, so what the program writes lands beside it.
        EXPECT_EQ(contentOf(record / "c-link"), images.string() + "\n");
        if (c.copy) {
            EXPECT_EQ(contentOf(record / "D" / c.copy), c.bytes);
            // Counts the entries of D: the copy must be the sole one, so nothing else from the
            // image's folder is exposed there.
            EXPECT_EQ(std::distance(fs::directory_iterator(record / "D"), fs::directory_iterator()), 1);
        } else {
            EXPECT_FALSE(fs::exists(record / "D"));
        }
        EXPECT_FALSE(privateFoldersLeft());
    }
}

TEST_F(DosEmulatorTest, OnlyThePrivateConfigurationIsReadAndHeadlessRunsUseSdlsDummyDrivers) {
    installStandIn(0);
    std::string privateFolder;
    {
        platform::DosProgramRun run = platform::runDosProgram(launchOf("hetspel.qsx", "\xC3"));
        ASSERT_EQ(run.result, platform::DosProgramResult::Ran);
        std::string arguments = contentOf(record / "arguments");
        ASSERT_TRUE(arguments.starts_with("-conf\n")) << arguments;
        // Skips the 6 characters of "-conf" and its newline and drops the final newline, hence
        // size minus 7. For a path of 16 characters the text is 23 long, and substr(6, 16) yields
        // the path alone. The ASSERT above makes sure the prefix is there first.
        privateFolder = fs::path(arguments.substr(6, arguments.size() - 7)).parent_path().string();
        EXPECT_EQ(arguments, "-conf\n" + privateFolder + "/dosbox.conf\n");
        // The fields are video driver, audio driver, HOME and working directory. HOME is
        // redirected into the private folder, while the working directory remains that of the
        // image.
        EXPECT_EQ(contentOf(record / "environment"),
                  "dummy|dummy|" + privateFolder + "/home|" + images.string() + "\n");
        // The key map and captures stay in the private folder too.
        std::string conf = contentOf(record / "dosbox.conf");
        EXPECT_NE(conf.find("mapperfile=" + privateFolder + "/"), std::string::npos) << conf;
        EXPECT_NE(conf.find("captures=" + privateFolder + "/"), std::string::npos) << conf;
    }
    {
        // In a window DOSBox is left the user's HOME, key map and captures.
        platform::DosProgramRun run =
            platform::runDosProgram(launchOf("hetspel.qsx", "\xC3", platform::EmulatorDisplay::Window));
        ASSERT_EQ(run.result, platform::DosProgramResult::Ran);
        EXPECT_EQ(contentOf(record / "environment"), "||/home/user|" + images.string() + "\n");
        std::string conf = contentOf(record / "dosbox.conf");
        // The launch carries no window variable here, so no section for scaling comes ahead of
        // [autoexec].
        EXPECT_TRUE(conf.starts_with("[autoexec]\n")) << conf;
    }
    EXPECT_FALSE(privateFoldersLeft());
}

// DOSBox's window over the shell's: the largest scale of its 640 x 400
// that the shell's window holds, centred on it; nothing for a value that is
// no window.
TEST(EmulatorWindow, CentredOverTheShellsWindowAtANearScale) {
    // A shell window is written as x, y, width, height; the expected values are the scale, then x
    // and y.
    struct Case {
        const char* shell;
        std::optional<platform::EmulatorWindow> over;
    };
    // For "320,80,1280,960" the width allows 2 and the height 2.4, so the scale is 2 and the size
    // 1280 x 800; y is 80 + (960 - 800) / 2 = 160. The 2560 x 1920 row would hold scale 4 but
    // expects 3, so the scale stops there. Halves round down: (675 - 400) / 2 gives 137. A zero
    // width, a wrong number of fields or a letter yields nothing.
    const Case cases[] = {
        {"320,80,1280,960", platform::EmulatorWindow{2, 320, 160}},
        {"0,0,640,480", platform::EmulatorWindow{1, 0, 40}},
        {"100,50,1920,1440", platform::EmulatorWindow{3, 100, 170}},
        {"-10,0,2560,1920", platform::EmulatorWindow{3, 310, 360}},
        {"0,0,900,675", platform::EmulatorWindow{1, 130, 137}},
        {"0,0,1279,959", platform::EmulatorWindow{1, 319, 279}},
        {"", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"1,2,0,480", std::nullopt},
        {"a,2,640,480", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::emulatorWindowOver(c.shell), c.over) << c.shell;
}

TEST_F(DosEmulatorTest, InTheShellsWindowDosBoxOpensOverIt) {
    installStandIn(0);
    platform::DosProgramLaunch launch = launchOf("GAME.COM", "\xC3", platform::EmulatorDisplay::Window);
    // The same geometry as the first row of the table above, so scale 2 and position 320,160 must
    // turn up in the configuration and SDL's variable.
    launch.environment[platform::kWindowVariable] = "320,80,1280,960";
    ASSERT_EQ(platform::runDosProgram(launch).result, platform::DosProgramResult::Ran);
    EXPECT_TRUE(contentOf(record / "dosbox.conf").starts_with("[render]\nscaler=normal2x forced\n[autoexec]\n"));
    EXPECT_EQ(contentOf(record / "window-position"), "320,160");

    // The window variable is still set in this launch; a headless run must ignore it and leave the
    // position empty.
    launch.display = platform::EmulatorDisplay::Headless;
    ASSERT_EQ(platform::runDosProgram(launch).result, platform::DosProgramResult::Ran);
    EXPECT_EQ(contentOf(record / "window-position"), "");
}

TEST_F(DosEmulatorTest, ArgumentsFollowTheProgramAsDosWords) {
    installStandIn(0);
    platform::DosProgramLaunch launch = launchOf("GAME.EXE", "MZ");
    // The word with a space is quoted on the command line; the others pass unchanged, backslash
    // included.
    launch.arguments = {"/fast", "C:\\SAVES", "two words"};
    ASSERT_EQ(platform::runDosProgram(launch).result, platform::DosProgramResult::Ran);
    EXPECT_TRUE(autoexec().ends_with("C:\\GAME.EXE /fast C:\\SAVES \"two words\"\nexit\n")) << autoexec();
}

TEST_F(DosEmulatorTest, DosBoxsStatusIsTheRunsAndAFailureSaysWhatDosBoxSaid) {
    installStandIn(3);
    bool before = false;
    // The callback leaves a file that the script looks for as it starts, so the order is proved
    // from DOSBox's side and not just by the flag.
    platform::DosProgramRun run = platform::runDosProgram(launchOf("hetspel.qsx", "\xC3"), [&] {
        before = true;
        writeBytes(record / "before", "");
    });
    EXPECT_TRUE(before);
    EXPECT_EQ(contentOf(record / "started-after-before"), "yes\n");
    // A non-zero status still counts as Ran, because DOSBox was started. The message quotes the
    // last line of output, so "DOSBox chatter" does not appear in it.
    EXPECT_EQ(run.result, platform::DosProgramResult::Ran);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.message, "DOSBox ended with status 3: stand-in ends");
    EXPECT_FALSE(privateFoldersLeft());
}

// As when the shell, or an interpreter, is asked to end while DOSBox runs:
// DOSBox hears of it and ends, and the side that waits lives on to clean
// up, the signal noted as the one that ends the program.
TEST_F(DosEmulatorTest, TheSignalsThatEndAProgramArePassedOnToDosBox) {
    for (const char* name : {"TERM", "INT", "HUP"}) {
        SCOPED_TRACE(name);
        // Made anew for each signal and alive until the end of the iteration, so it covers the
        // whole run and the check of endSignal.
        const host::EndSignals caught;
        struct sigaction before {};
        // Read after `caught` is in place, so the later comparison is about what runDosProgram
        // itself changes and puts back.
        sigaction(SIGTERM, nullptr, &before);
        // The trap is set before the parent is signalled, so a quick reply cannot arrive too
        // early. The loop has no end of its own: the script gets out through the trap, with status
        // 9 and not 0. It uses shell built-ins because a shell delays a trap while it waits for a
        // foreground command.
        installStandIn(0, std::string("trap 'echo " + std::string(name) + " > \"$r/passed-on\"; exit 9' ") + name +
                              "\nkill -" + name + " $PPID\nwhile :; do :; done");
        platform::DosProgramRun run = platform::runDosProgram(launchOf("hetspel.qsx", "\xC3"));
        EXPECT_EQ(run.result, platform::DosProgramResult::Ran);
        EXPECT_EQ(run.exitStatus, 9);
        EXPECT_EQ(contentOf(record / "passed-on"), std::string(name) + "\n");
        EXPECT_EQ(host::endSignal(), std::string(name) == "TERM" ? SIGTERM : std::string(name) == "INT" ? SIGINT : SIGHUP);
        EXPECT_FALSE(privateFoldersLeft());
        // Afterwards the signals are as they were.
        struct sigaction now {};
        sigaction(SIGTERM, nullptr, &now);
        EXPECT_EQ(now.sa_handler, before.sa_handler);
    }
}

TEST_F(DosEmulatorTest, WhatCannotRunIsRefusedWithOneLineAndDosBoxIsNotStarted) {
    struct Case {
        const char* what;
        bool emulatorInstalled;
        std::string bytes;
        platform::DosProgramResult result;
        const char* message;
    };
    // The second row has both faults, and expects the empty image to be reported ahead of the
    // missing emulator.
    const Case cases[] = {
        {"an empty image", true, "", platform::DosProgramResult::EmptyImage,
         "GAME is empty: there is no program to start"},
        {"an empty image, no DOSBox", false, "", platform::DosProgramResult::EmptyImage,
         "GAME is empty: there is no program to start"},
        {"no DOSBox", false, "\xC3", platform::DosProgramResult::NoEmulator,
         "GAME is a DOS program; DOSBox is missing: apt-get install dosbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the script of an earlier row, and PATH is then narrowed even when nothing is
        // installed, so an installed dosbox cannot satisfy the "no DOSBox" row.
        fs::remove(tools / "dosbox");
        setenv("PATH", tools.c_str(), 1);
        if (c.emulatorInstalled) installStandIn(0);
        bool before = false;
        platform::DosProgramRun run = platform::runDosProgram(launchOf("hetspel.qsx", c.bytes), [&] { before = true; });
        EXPECT_EQ(run.result, c.result);
        EXPECT_NE(run.exitStatus, 0);
        EXPECT_EQ(run.message, c.message);
        // A refusal has to come before the callback, so whatever the caller does just before a
        // start is not done for a program that never runs.
        EXPECT_FALSE(before);
        EXPECT_FALSE(fs::exists(record / "arguments"));
        EXPECT_FALSE(privateFoldersLeft());
    }
}

// The real DOSBox, headless.
class RealDosBoxTest : public DosEmulatorTest {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running.
        if (host::findOnPath("dosbox").empty()) GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh)";
    }
};

TEST_F(RealDosBoxTest, ADosProgramUnderAnyNameRunsAndLeavesItsFileBesideIt) {
    // Each creates MARK.TXT in the current directory, writes three bytes
    // and ends: as a flat image, and with the 32-byte header of a
    // relocatable executable (code at offset 0 of its segment).
    const std::string flat(
        "\xB4\x3C\x31\xC9\xBA\x1E\x01\xCD\x21\x89\xC3\xB4\x40\xB9\x03\x00\xBA\x27\x01\xCD\x21"
        "\xB4\x3E\xCD\x21\xB8\x00\x4C\xCD\x21MARK.TXT\x00" "com",
        42);
    // The lengths 32 and 44 are given because the bytes contain zeros, at which a plain literal
    // would stop. "exe" is a separate literal since a hex escape would otherwise take its first
    // letter as another digit.
    const std::string relocatable =
        std::string("MZ\x4C\x00\x01\x00\x00\x00\x02\x00\x10\x00\xFF\xFF\x00\x00"
                    "\x00\x01\x00\x00\x00\x00\x00\x00\x1C\x00\x00\x00\x00\x00\x00\x00",
                    32) +
        std::string("\x0E\x1F\xB4\x3C\x31\xC9\xBA\x20\x00\xCD\x21\x89\xC3\xB4\x40\xB9\x03\x00\xBA\x29\x00"
                    "\xCD\x21\xB4\x3E\xCD\x21\xB8\x00\x4C\xCD\x21MARK.TXT\x00" "exe",
                    44);
    struct Case {
        const char* name;
        const std::string& bytes;
        const char* mark;
    };
    // The first two rows go through a renamed copy, one of each format; the third runs in place.
    // The three bytes in MARK.TXT tell which image really ran.
    const Case cases[] = {{"hetspel.qsx", flat, "com"}, {"hetspel.qsx", relocatable, "exe"}, {"GAME.COM", flat, "com"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        // Clears the MARK.TXT of the previous row, which could otherwise pass for this one's;
        // launchOf creates the folder again.
        fs::remove_all(images);
        fs::path home = root_ / "home";
        fs::create_directories(home);
        platform::DosProgramLaunch launch = launchOf(c.name, c.bytes);
        launch.environment = {{"HOME", home.string()}, {"PATH", std::getenv("PATH")}};
        platform::DosProgramRun run = platform::runDosProgram(launch);
        EXPECT_EQ(run.result, platform::DosProgramResult::Ran);
        EXPECT_EQ(run.exitStatus, 0) << run.message;
        EXPECT_EQ(contentOf(images / "MARK.TXT"), c.mark);
        // HOME is a real, empty folder here, so anything DOSBox wrote to it during a headless run
        // would show.
        EXPECT_TRUE(fs::is_empty(home));
        EXPECT_FALSE(privateFoldersLeft());
    }
}

}  // namespace
