// DOS programs on the shell's own PC, through the real binary headless: a
// link's program runs in front of the desktop and the desktop comes back;
// what the PC does not have stops the program with one line; its exit code
// is the command's status; Ctrl+Break ends it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fixture_drive.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/screen_text.h"
#include "support/temp_folder.h"
#include "support/text_cells.h"

namespace fs = std::filesystem;

namespace {

// The desktop is up about 4 s after the start; slot 1's link is clicked.
constexpr const char* kClickTheLink = "wait 5\nclick 50 35\n";

class ScriptedDosPrograms : public ::testing::Test {
protected:
    ScriptedDosPrograms() : driveFolder(test::makeTempFolder("dos-programs")) { drive.readableFont = true; }
    ~ScriptedDosPrograms() override { fs::remove_all(driveFolder); }

    // Slot 1 links to the fixture `program` (its base name, .com unless
    // it says otherwise) as C:\GAMES\NAME.EXT, with `arguments` after it;
    // the fixtures of `others` are copied beside it.
    void linkTo(const std::string& program, const std::string& arguments = "",
                const std::vector<std::string>& others = {}) {
        const std::string file = program.find('.') == std::string::npos ? program + ".com" : program;
        linkToImage(fs::path(TESSARIN_DOS_FIXTURES) / file, file, arguments);
        for (const std::string& other : others)
            fs::copy_file(fs::path(TESSARIN_DOS_FIXTURES) / other, driveFolder / "GAMES" / upper(other));
        drive.writeTo(driveFolder);
    }
    void linkToImage(const fs::path& image, const std::string& program, const std::string& arguments = "") {
        const std::string file = upper(program.find('.') == std::string::npos ? program + ".com" : program);
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder / "GAMES");
        fs::copy_file(image, driveFolder / "GAMES" / file);
        drive.links[1] = test::linkFile("Game", "C:\\GAMES", "C:\\GAMES\\" + file + arguments);
        drive.writeTo(driveFolder);
    }
    static std::string upper(std::string text) {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
    // The desktop in the screenshot `name`: the link's caption drawn again.
    static void expectDesktop(const test::ShellRun& r, const std::string& name) {
        auto image = test::readPng(r.folder / name);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(test::readCodeText(*image, 14, 26, 0), "Game") << name;
    }

    // The files the program left beside it: name and contents.
    std::map<std::string, std::string> filesLeft() const {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(driveFolder / "GAMES")) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".COM") && !name.ends_with(".EXE")) files[name] = test::readWholeFile(entry.path());
        }
        return files;
    }
    // The first `count` text rows of the screenshot `name`, each ended with '\n'.
    static std::string rowsOf(const test::ShellRun& r, const std::string& name, int count) {
        auto image = test::readPng(r.folder / name);
        if (!image) return "(no " + name + ")";
        std::string rows;
        for (int row = 0; row < count; ++row) rows += test::readTextRow(*image, row) + "\n";
        return rows;
    }
    static bool said(const test::ShellRun& r, const std::string& line) {
        return r.standardError.find(line) != std::string::npos;
    }

    fs::path driveFolder;
    test::FixtureDrive drive;
};

using Rgb = std::array<int, 3>;

Rgb colourAt(const host::RgbImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

TEST_F(ScriptedDosPrograms, WhatThePcDoesNotHaveStopsTheProgramWithOneLineAndTheDesktopComesBack) {
    struct Case {
        const char* program;
        const char* needs;
    };
    const Case cases[] = {
        {"protmode", "protected mode"},
        {"i386", "a 386 instruction (66 B8h)"},
        {"ems", "EMS (INT 67h)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        linkTo(c.program);
        test::ShellRun r = test::runShell(driveFolder, std::string(kClickTheLink) + "wait 7\nscreenshot after.png\n");
        const std::string line = upper(c.program) + ".COM was stopped: it needs " + c.needs +
                                 ", which this PC does not have; --dos-programs=dosbox runs it with DOSBox";
        EXPECT_EQ(r.exitStatus, 0) << r.standardError;
        EXPECT_NE(r.standardError.find("line 4: C:\\GAMES\\" + upper(c.program) + ".COM: " + line), std::string::npos)
            << r.standardError;
        // Held on the screen at the text cursor, as a link that cannot start
        // (in rows of 80 characters).
        std::string shown = r.textOut;
        std::erase(shown, '\n');
        EXPECT_NE(shown.find(line), std::string::npos) << r.textOut;
        expectDesktop(r, "after.png");
    }
}

TEST_F(ScriptedDosPrograms, TheExitCodeIsTheCommandsStatus) {
    linkTo("exitcode");
    test::ShellRun r = test::runShell(driveFolder, std::string(kClickTheLink) + "wait 2\nscreenshot after.png\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_NE(r.standardError.find("line 4: C:\\GAMES\\EXITCODE.COM: ended with exit status 3"), std::string::npos)
        << r.standardError;
    expectDesktop(r, "after.png");
}

TEST_F(ScriptedDosPrograms, CtrlBreakEndsAProgramThatRunsOrWaits) {
    for (const char* program : {"forever", "halts"}) {
        SCOPED_TRACE(program);
        linkTo(program);
        test::ShellRun r = test::runShell(
            driveFolder, std::string(kClickTheLink) + "wait 2\nkey ctrl-break\nwait 2\nscreenshot after.png\n");
        EXPECT_EQ(r.exitStatus, 0) << r.standardError;
        EXPECT_NE(r.standardError.find(upper(program) + ".COM was ended by Ctrl+Break"), std::string::npos)
            << r.standardError;
        expectDesktop(r, "after.png");
    }
}

// GUESS, the demo drive's game, on the shell's PC: every number from 1 to
// 100 in turn finds the secret whatever it is; "n" then ends the game.
TEST_F(ScriptedDosPrograms, GuessIsPlayedToAWinTheSameWayOnEveryRun) {
    linkToImage(fs::path(TESSARIN_BUILD_DIR) / "demo-drive" / "GAMES" / "GUESS.COM", "guess");
    std::string script = std::string(kClickTheLink) + "wait 1\nscreenshot start.png\n";
    for (int guess = 1; guess <= 100; ++guess) script += "type " + std::to_string(guess) + "\nkey enter\n";
    script += "wait 2\nscreenshot won.png\nkey n\nwait 2\nscreenshot after.png\n";
    test::ShellRun first = test::runShell(driveFolder, script);
    test::ShellRun second = test::runShell(driveFolder, script);
    for (const test::ShellRun* r : {&first, &second}) {
        EXPECT_EQ(r->exitStatus, 0) << r->standardError;
        EXPECT_EQ(r->standardError.find("GUESS.COM"), std::string::npos) << r->standardError;
        expectDesktop(*r, "after.png");
    }
    auto start = test::readPng(first.folder / "start.png"), won = test::readPng(first.folder / "won.png");
    ASSERT_TRUE(start && won);
    EXPECT_EQ(test::readTextRow(*start, 1), std::string(30, ' ') + " Guess the number");
    EXPECT_EQ(test::readTextRow(*start, 3), "I am thinking of a number from 1 to 100. Esc ends the game.");
    const std::string screen = test::readTextScreen(*won);
    EXPECT_NE(screen.find("  Too low."), std::string::npos) << screen;
    EXPECT_NE(screen.find("Right! You found it in "), std::string::npos) << screen;
    EXPECT_NE(screen.find("Play again (y/n)?"), std::string::npos) << screen;
    for (const char* shot : {"start.png", "won.png", "after.png"})
        EXPECT_EQ(test::readWholeFile(first.folder / shot), test::readWholeFile(second.folder / shot)) << shot;
}

// Its three segments fixed up, the program prints from its data segment,
// from its second code segment and through a far pointer.
TEST_F(ScriptedDosPrograms, AnMzProgramRunsWithItsSegmentsFixedUp) {
    linkTo("mzprog.exe");
    test::ShellRun r = test::runShell(driveFolder, std::string(kClickTheLink) +
                                                       "wait 0.5\nscreenshot running.png\nwait 2\nscreenshot after.png\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_TRUE(said(r, "MZPROG.EXE: ended with exit status 5")) << r.standardError;
    EXPECT_EQ(rowsOf(r, "running.png", 3),
              "MZ program with relocations\nfar call into the second segment\nfar pointer into the data\n");
    expectDesktop(r, "after.png");
}

// The parent goes on after its child and learns the child's exit code.
TEST_F(ScriptedDosPrograms, AChildRunsAndItsParentGoesOnWithItsExitCode) {
    linkTo("runs", " MZPROG.EXE", {"mzprog.exe"});
    test::ShellRun r = test::runShell(driveFolder, std::string(kClickTheLink) +
                                                       "wait 2\nscreenshot parent.png\nwait 2\nscreenshot after.png\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_TRUE(said(r, "RUNS.COM MZPROG.EXE: ended with exit status 5")) << r.standardError;
    const std::string screen = rowsOf(r, "parent.png", 5);
    EXPECT_EQ(screen, "MZ program with relocations\nfar call into the second segment\n"
                                     "far pointer into the data\nexit code 005\n\n")
        << screen;
    EXPECT_EQ(filesLeft(), (std::map<std::string, std::string>{{"EXIT.OUT", "005"}}));
    expectDesktop(r, "after.png");
}

// Channel 0 at 1000 Hz under the program's own INT 08h, which hands the
// BIOS its 18.2 ticks a second: 18 BIOS ticks are 18 * 65536 / 1193 of its.
TEST_F(ScriptedDosPrograms, AProgramThatReprogramsTheTimerCountsItsTicks) {
    linkTo("timer");
    test::ShellRun r = test::runShell(driveFolder, std::string(kClickTheLink) +
                                                       "wait 1.5\nscreenshot count.png\nwait 2\nscreenshot after.png\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(rowsOf(r, "count.png", 1), "ticks 0989\n");
    EXPECT_TRUE(said(r, "TIMER.COM: ended with exit status 98")) << r.standardError;
    expectDesktop(r, "after.png");
}

// The program's own INT 09h reads the keys' make and break codes from port 60h.
TEST_F(ScriptedDosPrograms, AProgramWithItsOwnKeyboardInterruptReadsTheScanCodes) {
    linkTo("keys");
    test::ShellRun r = test::runShell(
        driveFolder, std::string(kClickTheLink) + "wait 1\ntype a1\nkey esc\nwait 0.5\nscreenshot codes.png\nwait 2\n"
                                                  "screenshot after.png\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    // (The text cursor follows the last code.)
    EXPECT_EQ(rowsOf(r, "codes.png", 2).substr(0, 30), "scan codes:\n1E 9E 02 82 01 81 ");
    expectDesktop(r, "after.png");
}

// What the program wrote in each mode, in the screenshot: mode 12h's planes
// at their pixels, mode 13h doubled and centred in DAC colours, text cells
// in their attributes.
TEST_F(ScriptedDosPrograms, WhatAProgramDrawsInEachModeIsWhatTheScreenShows) {
    linkTo("draw");
    test::ShellRun r = test::runShell(driveFolder, std::string(kClickTheLink) +
                                                       "wait 1\nscreenshot planar.png\ntype x\nwait 1\nscreenshot chained.png\n"
                                                       "type x\nwait 1\nscreenshot text.png\ntype x\nwait 1\nscreenshot after.png\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    const Rgb black{0, 0, 0}, yellow{255, 255, 85}, red{170, 0, 0}, dac200{40, 81, 121}, blue{0, 0, 170};
    struct Spot {
        const char* shot;
        int x, y;
        Rgb colour;
    };
    const Spot spots[] = {
        {"planar.png", 0, 10, yellow},    {"planar.png", 79, 10, yellow},   {"planar.png", 80, 10, black},
        {"planar.png", 0, 11, black},     {"planar.png", 160, 20, red},     {"planar.png", 163, 20, red},
        {"planar.png", 164, 20, black},   {"planar.png", 235, 20, red},     {"planar.png", 236, 20, black},
        {"chained.png", 200, 140, dac200}, {"chained.png", 231, 171, dac200}, {"chained.png", 232, 140, black},
        {"chained.png", 199, 140, black}, {"chained.png", 638, 438, red},   {"chained.png", 639, 439, red},
        {"chained.png", 639, 440, black}, {"chained.png", 639, 39, black},  {"text.png", 80, 32, blue},
        {"text.png", 80, 48, red},
    };
    for (const Spot& spot : spots) {
        auto image = test::readPng(r.folder / spot.shot);
        ASSERT_TRUE(image.has_value()) << spot.shot;
        ASSERT_EQ(image->width, 640) << spot.shot;
        EXPECT_EQ(colourAt(*image, spot.x, spot.y), spot.colour) << spot.shot << " at " << spot.x << ", " << spot.y;
    }
    auto text = test::readPng(r.folder / "text.png");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(test::readTextRow(*text, 2), std::string(10, ' ') + "Planes and cells");
    EXPECT_EQ(test::readTextRow(*text, 3), std::string(10, ' ') + "in text mode");
    expectDesktop(r, "after.png");
}

// A DOS function not built answers carry set and AX=1, is named once
// however often it is asked, and the program goes on.
TEST_F(ScriptedDosPrograms, AFunctionNotBuiltIsAnErrorNamedOnceAndTheProgramGoesOn) {
    linkTo("unbuilt");
    test::ShellRun r = test::runShell(driveFolder, std::string(kClickTheLink) +
                                                       "wait 0.5\nscreenshot running.png\nwait 2\nscreenshot after.png\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    const std::string line = "UNBUILT.COM asked for INT 21h function 6Ch, which this PC does not have: it was answered "
                             "with error 1";
    const std::size_t first = r.standardError.find(line);
    EXPECT_NE(first, std::string::npos) << r.standardError;
    EXPECT_EQ(r.standardError.find(line, first + 1), std::string::npos) << r.standardError;
    EXPECT_EQ(rowsOf(r, "running.png", 2), "error 1 twice, and the program went on\n\n");
    EXPECT_TRUE(said(r, "UNBUILT.COM: ended with exit status 4")) << r.standardError;
    expectDesktop(r, "after.png");
}

// A C program of bcc's reads keys one at a time and a line through its
// standard input.
TEST_F(ScriptedDosPrograms, ACProgramReadsKeysAndALine) {
    if (!fs::exists(fs::path(TESSARIN_DOS_FIXTURES) / "ckeys.com")) GTEST_SKIP() << "bcc is absent: no C programs";
    linkTo("ckeys");
    test::ShellRun r = test::runShell(
        driveFolder, std::string(kClickTheLink) + "wait 1\ntype xy\nkey enter\ntype hello\nkey enter\nwait 0.5\n"
                                                  "screenshot read.png\nkey enter\nwait 1\nscreenshot after.png\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(rowsOf(r, "read.png", 3), "keys: 78 79\nline: hello\nread [hello]\n");
    EXPECT_TRUE(said(r, "CKEYS.COM: ended with exit status 2")) << r.standardError;
    expectDesktop(r, "after.png");
}

// A C program of bcc's run through the parent that writes the exit code:
// on this PC it leaves the files and the exit code it leaves under DOSBox.
TEST_F(ScriptedDosPrograms, ACProgramsFilesAndExitCodeAreThoseItLeavesUnderDosBox) {
    if (!fs::exists(fs::path(TESSARIN_DOS_FIXTURES) / "cfiles.com")) GTEST_SKIP() << "bcc is absent: no C programs";
    const auto run = [this](const std::vector<std::string>& options) {
        linkTo("runs", " CFILES.COM NOTE.TXT 7", {"cfiles.com"});
        test::ShellRun r = test::runShell(driveFolder, std::string(kClickTheLink) + "wait 4\nscreenshot after.png\n",
                                          options);
        EXPECT_EQ(r.exitStatus, 0) << r.standardError;
        expectDesktop(r, "after.png");
        return std::make_pair(filesLeft(), r.standardError);
    };
    const auto [ours, said] = run({});
    EXPECT_NE(said.find("RUNS.COM CFILES.COM NOTE.TXT 7: ended with exit status 7"), std::string::npos) << said;
    const std::string kept = "line 1 of NOTE.TXT\nline 2 of NOTE.TXT\nline 3 of NOTE.TXT\n";
    EXPECT_EQ(ours, (std::map<std::string, std::string>{
                        {"EXIT.OUT", "007"}, {"KEPT.TXT", kept}, {"LIST.OUT", "KEPT.TXT 57\n"}}));
    if (std::system("command -v dosbox >/dev/null") != 0) GTEST_SKIP() << "DOSBox is absent: compared with nothing";
    const auto [theirs, dosBoxSaid] = run({"--dos-programs=dosbox"});
    EXPECT_EQ(ours, theirs) << dosBoxSaid;
}

}  // namespace
