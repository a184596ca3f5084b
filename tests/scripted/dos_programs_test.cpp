// DOS programs on the shell's own PC, through the real binary headless: a
// link's program runs in front of the desktop and the desktop comes back;
// what the PC does not have stops the program with one line; its exit code
// is the command's status; Ctrl+Break ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

    // Slot 1 links to the fixture `program` (its base name) as C:\GAMES\NAME.COM.
    void linkTo(const std::string& program) {
        linkToImage(fs::path(TESSARIN_DOS_FIXTURES) / (program + ".com"), program);
    }
    void linkToImage(const fs::path& image, const std::string& program) {
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder / "GAMES");
        fs::copy_file(image, driveFolder / "GAMES" / (upper(program) + ".COM"));
        drive.links[1] = test::linkFile("Game", "C:\\GAMES", "C:\\GAMES\\" + upper(program) + ".COM");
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

    fs::path driveFolder;
    test::FixtureDrive drive;
};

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

}  // namespace
