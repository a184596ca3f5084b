// The key o through the real binary: the stored game unpacked line by line,
// the count at the text cursor, the wait, the game in the shell's place and
// the failures on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/system/host_programs.h"
#include "support/fixture_drive.h"
#include "support/leftovers.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/screen_text.h"
#include "support/saved_variable.h"
#include "support/temp_folder.h"
#include "support/text_cells.h"

namespace fs = std::filesystem;

namespace {

// The desktop is up about 4 s after the start.
constexpr const char* kOnTheDesktop = "wait 5\n";
// o, and the script ends in the wait: the shell ends there, the game unstarted.
constexpr const char* kUnpackOnly = "wait 5\nkey o\nwait 1\n";
// o, then a key for the wait and one for a failure's report.
constexpr const char* kUnpackAndGo = "wait 5\nkey o\nwait 1\nkey x\nwait 1\n";
// DOS programs go to DOSBox rather than run on the shell's own PC.
constexpr const char* kInDosBox = "--dos-programs=dosbox";

class ScriptedGameRunner : public ::testing::Test {
protected:
    ScriptedGameRunner() : driveFolder(test::makeTempFolder("game-drive")) { drive.readableFont = true; }
    ~ScriptedGameRunner() override { fs::remove_all(driveFolder); }

    void store(const std::string& bytes) { writeBytes(driveFolder / "TESSARIN" / "spel1.qsx", bytes); }
    static void writeBytes(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    test::ShellRun run(const std::string& script, std::vector<std::string> extra = {}) {
        return test::runShell(driveFolder, script, extra);
    }
    std::string unpacked() const { return test::readWholeFile(driveFolder / "hetspel.qsx"); }

    fs::path driveFolder;
    test::FixtureDrive drive;
};

TEST_F(ScriptedGameRunner, TheLinesAfterTheHeaderAreCopiedWithCrLfEnds) {
    struct Case {
        const char* what;
        std::string stored;
        std::string unpacked;
        const char* count;
    };
    const Case cases[] = {
        {"three lines", "header\r\none\r\ntwo\r\nthree\r\n", "one\r\ntwo\r\nthree\r\n", " 3 regels"},
        {"only the header", "header\r\n", "", " 0 regels"},
        {"a header without its line end", "header", "", " 0 regels"},
        // A lone CR ends a line, a lone LF is part of one, the last line
        // needs no end; each comes out with CR LF.
        {"other line ends", "header\r\none\rtw\no\r\nthree", "one\r\ntw\no\r\nthree\r\n", " 3 regels"},
        {"empty lines", "header\r\n\r\n\r\nx\r\n", "\r\n\r\nx\r\n", " 3 regels"},
    };
    // The game is complete once the runner hands it on; without DOSBox the
    // shell then ends with its line (or says that the game is empty), so
    // that no unpacked bytes run as a program.
    test::SavedVariable path("PATH");
    setenv("PATH", (driveFolder / "no-programs-here").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive.writeTo(driveFolder);
        store(c.stored);
        // An existing game is overwritten, whatever it was longer.
        writeBytes(driveFolder / "hetspel.qsx", std::string(200, 'x'));
        test::ShellRun r = run(kUnpackAndGo, {kInDosBox});
        EXPECT_EQ(r.exitStatus, 1) << r.standardError;
        EXPECT_EQ(unpacked(), c.unpacked);
        EXPECT_TRUE(r.textOut.starts_with(std::string(c.count) + "\n")) << r.textOut;
    }
}

// The runner's file is complete only when it hands the game on: an end
// before then (here the script's, in the wait for a key) keeps the old game.
TEST_F(ScriptedGameRunner, AnEndInTheWaitKeepsTheOldGame) {
    drive.writeTo(driveFolder);
    store("header\r\none\r\n");
    writeBytes(driveFolder / "hetspel.qsx", "the old game");
    test::ShellRun r = run(kUnpackOnly);
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(r.textOut, " 1 regels\n");
    EXPECT_EQ(unpacked(), "the old game");
    EXPECT_TRUE(test::temporariesBelow(driveFolder).empty());
}

TEST_F(ScriptedGameRunner, TheCountStandsAtTheTextCursorOverTheDesktop) {
    drive.writeTo(driveFolder);
    std::string stored = "header\r\n";
    for (int line = 1; line <= 12; ++line) stored += "line\r\n";
    store(stored);
    test::ShellRun r = run(kUnpackOnly, {"--final-screenshot", "end.png"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(r.textOut, " 12 regels\n");
    auto image = test::readPng(r.folder / "end.png");
    ASSERT_TRUE(image.has_value());
    // The start-up leaves the cursor at row 1, column 1 of the re-initialised
    // screen: blank, 1, 2, blank and "regels" in white on black cells over
    // the title bar, which goes on beside them.
    auto whiteIn = [&](int column) {
        int white = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 8 * (column - 1); x < 8 * column; ++x) white += test::paletteIndexAt(*image, x, y) == 15;
        return white;
    };
    EXPECT_EQ(whiteIn(1), 0);
    EXPECT_GT(whiteIn(2), 0);
    EXPECT_GT(whiteIn(3), 0);
    EXPECT_EQ(whiteIn(4), 0);
    EXPECT_GT(whiteIn(10), 0);
    EXPECT_EQ(test::paletteIndexAt(*image, 2, 5), 0);
    EXPECT_EQ(test::paletteIndexAt(*image, 90, 5), 7);
}

TEST_F(ScriptedGameRunner, FailuresEndTheShellWithTheirMessage) {
    struct Case {
        const char* message;
        std::function<void()> prepare;
        const char* file;  // the file standard error names: DOS path, then host path below the drive
        const char* hostFile;
    };
    const Case cases[] = {
        {"File not found", [] {}, "c:\\tessarin\\spel1.qsx", "TESSARIN/spel1.qsx"},
        {"Path not found",
         [this] {
             // The shell lives elsewhere, and there is no C:\TESSARIN.
             drive.homeDir = "C:\\SHELL\\";
             drive.writeTo(driveFolder);
             fs::rename(driveFolder / "TESSARIN", driveFolder / "SHELL");
         },
         "c:\\tessarin\\spel1.qsx", "tessarin/spel1.qsx"},
        {"Input past end of file", [this] { store(""); }, "c:\\tessarin\\spel1.qsx", "TESSARIN/spel1.qsx"},
        // The target cannot be written: a folder has its name.
        {"Path/File access error",
         [this] {
             store("header\r\nline\r\n");
             fs::create_directory(driveFolder / "hetspel.qsx");
         },
         "hetspel.qsx", "hetspel.qsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder);
        drive = test::FixtureDrive{};
        drive.writeTo(driveFolder);
        c.prepare();
        test::ShellRun r = run(kUnpackAndGo);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.standardError, "tessarin: " + std::string(c.message) + " in GameRunner: " + c.file + " (" +
                                       (driveFolder / c.hostFile).string() + ")\n" +
                                       test::checkDriveHint(driveFolder));
        EXPECT_NE(r.textOut.find(std::string(c.message) + " in GameRunner\n"), std::string::npos) << r.textOut;
        EXPECT_FALSE(fs::is_regular_file(driveFolder / "hetspel.qsx"));
    }
}

// The count fails with "Overflow" in the middle of the copy: the game is
// incomplete, so the old one stays (or none, as before).
TEST_F(ScriptedGameRunner, MoreThan32767LinesOverflowTheCounterAndKeepTheOldGame) {
    drive.writeTo(driveFolder);
    std::string stored = "header\r\n";
    for (int line = 1; line <= 32770; ++line) stored += std::to_string(line) + "\r\n";
    store(stored);
    for (const bool oldGame : {false, true}) {
        SCOPED_TRACE(oldGame ? "an old game" : "no game before");
        if (oldGame) writeBytes(driveFolder / "hetspel.qsx", "the old game");
        test::ShellRun r = run(kUnpackAndGo);
        EXPECT_EQ(r.exitStatus, 1);
        // No file is to blame: standard error names none.
        EXPECT_EQ(r.standardError, "tessarin: Overflow in GameRunner\n" + test::checkDriveHint(driveFolder));
        EXPECT_EQ(fs::exists(driveFolder / "hetspel.qsx"), oldGame);
        if (oldGame) {
            EXPECT_EQ(unpacked(), "the old game");
        }
        EXPECT_EQ(r.textOut.find("regels"), std::string::npos);
    }
}

// TMPDIR and HOME of the runs: what the shell or the programs it starts
// leave there shows.
class PrivateTemporaryFolders {
public:
    PrivateTemporaryFolders() : tmp(test::makeTempFolder("game-tmp")), home(test::makeTempFolder("game-home")) {
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
    }
    ~PrivateTemporaryFolders() {
        fs::remove_all(tmp);
        fs::remove_all(home);
    }
    // The run's own folder (screenshots, script) is in TMPDIR too.
    void expectNothingLeftBehind() const {
        for (const auto& entry : fs::directory_iterator(tmp))
            EXPECT_TRUE(entry.path().filename().string().starts_with("tessarin-run-")) << entry.path() << " was left";
        EXPECT_TRUE(fs::is_empty(home)) << "something wrote into HOME";
    }

private:
    test::SavedVariable tmpdir_{"TMPDIR"}, home_{"HOME"};

public:
    const fs::path tmp, home;
};

// The runner writes CR LF line ends, so the game's "#!" line names its
// interpreter with a CR at the end: the test gives the interpreter that name.
// A host program must be executable: the game overwrites an executable
// hetspel.qsx, which keeps its mode.
class ScriptedHostGame : public ScriptedGameRunner {
protected:
    ScriptedHostGame() {
        drive.writeTo(driveFolder);
        const fs::path interpreter = driveFolder / "play\r";
        writeBytes(interpreter, "#!/bin/sh\n{ pwd; basename \"$1\"; } > \"$(dirname \"$0\")/mark.txt\"\nexit 7\n");
        chmod(interpreter.c_str(), 0755);
        store("Tessarin 2000 stored game\r\n#!" + (driveFolder / "play").string() + "\r\n");
        writeBytes(driveFolder / "hetspel.qsx", "an older game");
        chmod((driveFolder / "hetspel.qsx").c_str(), 0755);
    }
    PrivateTemporaryFolders temporaries;
};

TEST_F(ScriptedHostGame, TheGameTakesTheShellsPlaceAfterAKeyOrTheNextTick) {
    struct Case {
        const char* what;
        std::string script;
        bool started;
    };
    // The desktop arms the minute event about 4 s in; the runner keeps that
    // count, so the tick ends the wait about 64 s in, whenever o came. The
    // clock is not drawn then (its font is gone).
    const Case cases[] = {
        {"a key ends the wait", std::string(kOnTheDesktop) + "key o\nwait 2\nkey x\nwait 1\n", true},
        {"the tick ends the wait", std::string(kOnTheDesktop) + "key o\nwait 61\n", true},
        {"neither came", std::string(kOnTheDesktop) + "key o\nwait 30\n", false},
        // o 45 s after the desktop: the game starts at the desktop's tick,
        // 15 s later, not 60 s after the o.
        {"o late, not yet the tick", "wait 49\nkey o\nwait 12\n", false},
        {"o late, the desktop's tick", "wait 49\nkey o\nwait 17\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(driveFolder / "mark.txt");
        test::ShellRun r = run(c.script, {"--clock", "12:00:00", "--final-screenshot", "end.png"});
        auto image = test::readPng(r.folder / "end.png");
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(test::readCodeText(*image, 604, 457, 0), "12:00");
        EXPECT_EQ(r.textOut, " 1 regels\n");
        if (c.started) {
            // The game's status is the program's: the shell process became it.
            EXPECT_EQ(r.exitStatus, 7) << r.standardError;
            EXPECT_EQ(test::readWholeFile(driveFolder / "mark.txt"),
                      fs::canonical(driveFolder).string() + "\nhetspel.qsx\n");
            // The shell had no chance to tidy up after exec: it did so before.
            temporaries.expectNothingLeftBehind();
        } else {
            EXPECT_EQ(r.exitStatus, 0) << r.standardError;
            EXPECT_FALSE(fs::exists(driveFolder / "mark.txt"));
        }
    }
}

TEST_F(ScriptedHostGame, AHostProgramThatIsNotExecutableIsNotStarted) {
    fs::remove(driveFolder / "hetspel.qsx");
    test::ShellRun r = run(kUnpackAndGo);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.textOut, " 1 regels\nHETSPEL.QSX cannot be started: Permission denied\n");
    EXPECT_FALSE(fs::exists(driveFolder / "mark.txt"));
}

TEST_F(ScriptedGameRunner, AnEmptyGameIsNotStarted) {
    drive.writeTo(driveFolder);
    store("header\r\n");
    test::ShellRun r = run(kUnpackAndGo);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.standardError,
              "tessarin: HETSPEL.QSX is empty: there is no program to start\n" + test::checkDriveHint(driveFolder));
    EXPECT_EQ(r.textOut, " 0 regels\nHETSPEL.QSX is empty: there is no program to start\n");
}

TEST_F(ScriptedGameRunner, TheDemoDrivesGameComesThroughTheCopyByteForByte) {
    fs::copy(TESSARIN_BUILD_DIR "/demo-drive", driveFolder, fs::copy_options::recursive);
    const std::string game = test::readWholeFile(driveFolder / "GAMES" / "GUESS.COM");
    ASSERT_FALSE(game.empty());
    std::size_t lines = 0;
    for (std::size_t at = game.find("\r\n"); at != std::string::npos; at = game.find("\r\n", at + 2)) ++lines;
    // Handed to DOSBox, where there is none, the shell ends with its line after the copy.
    test::SavedVariable path("PATH");
    setenv("PATH", (driveFolder / "no-programs-here").c_str(), 1);
    test::ShellRun r = run(kUnpackAndGo, {kInDosBox});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(unpacked(), game);
    EXPECT_EQ(r.textOut, " " + std::to_string(lines) +
                             " regels\nHETSPEL.QSX is a DOS program; DOSBox is missing: apt-get install dosbox\n");
}

// A .COM program that writes "ran" into MARK.TXT in the current directory
// and ends; its last two bytes are CR LF, so it survives the line copy.
//   mov ah,3Ch / xor cx,cx / mov dx,name / int 21h    create MARK.TXT
//   mov bx,ax / mov ah,40h / mov cx,3 / mov dx,text / int 21h    write
//   mov ah,3Eh / int 21h / mov ax,4C00h / int 21h     close, end
const std::string kMarkingProgram(
    "\xB4\x3C\x31\xC9\xBA\x1E\x01\xCD\x21\x89\xC3\xB4\x40\xB9\x03\x00\xBA\x27\x01\xCD\x21"
    "\xB4\x3E\xCD\x21\xB8\x00\x4C\xCD\x21MARK.TXT\x00ran\r\n",
    44);

// The demo drive's stored game on the shell's own PC: o unpacks and starts
// it, Esc ends it, and the shell ends with it.
TEST_F(ScriptedGameRunner, TheStoredDemoGameRunsOnTheShellsPcAndTheShellEndsWithIt) {
    drive.writeTo(driveFolder);
    store(test::readWholeFile(fs::path(TESSARIN_BUILD_DIR) / "demo-drive" / "TESSARIN" / "spel1.qsx"));
    test::ShellRun r = run(std::string(kUnpackAndGo) + "screenshot game.png\nkey esc\nwait 1\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    auto image = test::readPng(r.folder / "game.png");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(test::readTextRow(*image, 1), std::string(30, ' ') + " Guess the number");
    EXPECT_EQ(test::readTextRow(*image, 5), "Your guess:");
}

// DOSBox runs headless; its private folder goes into TMPDIR and nothing may
// reach the user's HOME.
class ScriptedDosGame : public ScriptedGameRunner {
protected:
    void SetUp() override {
        if (host::findOnPath("dosbox").empty()) GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh)";
    }
    PrivateTemporaryFolders temporaries;
};

TEST_F(ScriptedDosGame, TheStoredDosGameRunsInDosBoxAndTheShellEndsWithIt) {
    drive.writeTo(driveFolder);
    store("Tessarin 2000 stored game\r\n" + kMarkingProgram);
    test::ShellRun r = run(kUnpackAndGo, {kInDosBox});
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(unpacked(), kMarkingProgram);
    // The game ran with the current directory, where hetspel.qsx is, as its own.
    EXPECT_EQ(test::readWholeFile(driveFolder / "MARK.TXT"), "ran");
    temporaries.expectNothingLeftBehind();
}

TEST_F(ScriptedDosGame, ADosProgramFromALinkComesBackToTheDesktop) {
    drive.links[1] = test::linkFile("Game", "C:\\GAMES", "C:\\GAMES\\hetspel.qsx");
    drive.writeTo(driveFolder);
    writeBytes(driveFolder / "GAMES" / "hetspel.qsx", kMarkingProgram);
    test::ShellRun r = run(std::string(kOnTheDesktop) + "click 50 35\nwait 2\nscreenshot after.png\n", {kInDosBox});
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(test::readWholeFile(driveFolder / "GAMES" / "MARK.TXT"), "ran");
    auto image = test::readPng(r.folder / "after.png");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(test::readCodeText(*image, 14, 26, 0), "Game");
    EXPECT_EQ(test::paletteIndexAt(*image, 300, 15), 7);
    // Nothing of DOSBox's own chatter reached the shell's screen.
    EXPECT_EQ(r.textOut, "");
    temporaries.expectNothingLeftBehind();
}

}  // namespace
