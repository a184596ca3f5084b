// The command interpreter run as a process on a drive C: in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

const std::string kInterpreter = TESSARIN_BUILD_DIR "/tools/command_interpreter/tessarin-command";

class CommandInterpreterTest : public ::testing::Test {
protected:
    CommandInterpreterTest() : drive_(test::makeTempFolder("command")) {}
    ~CommandInterpreterTest() override {
        std::error_code ignored;
        fs::remove_all(drive_, ignored);
    }

    // Runs the line with the current directory `dosDirectory` on C:.
    test::ToolRun run(const std::string& line, const std::string& dosDirectory = "\\") {
        return test::runTool({kInterpreter, "/C", line},
                             {{"TESSARIN_DRIVE_C", drive_.string()},
                              {"TESSARIN_CWD_C", dosDirectory},
                              {"TESSARIN_CURRENT_DRIVE", "C"}},
                             drive_);
    }
    // Runs the interpreter with `arguments` after its name, as a caller
    // that split the command itself would.
    test::ToolRun runArguments(const std::vector<std::string>& arguments, const std::string& dosDirectory = "\\") {
        std::vector<std::string> all{kInterpreter};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return test::runTool(all,
                             {{"TESSARIN_DRIVE_C", drive_.string()},
                              {"TESSARIN_CWD_C", dosDirectory},
                              {"TESSARIN_CURRENT_DRIVE", "C"}},
                             drive_);
    }
    fs::path at(const std::string& relative) const { return drive_ / relative; }
    void write(const std::string& relative, const std::string& content) {
        test::writeFileContent(at(relative), content);
    }
    std::vector<std::string> namesIn(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(at(relative))) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path drive_;
};

constexpr const char* kCopied = "        1 file(s) copied\n";

TEST_F(CommandInterpreterTest, CopyReplacesTheDestinationWholeAndLeavesNoTemporaryFile) {
    write("TESSARIN/tessarin.ins", "[sound]\r\n2\r\n[end sound]\r\n");
    write("TESSARIN/tessarin.ini", "old settings, longer than the new ones\r\n");
    // A reader that had the old file open keeps reading the old file: the
    // new content arrived under a new inode, not by rewriting the old one.
    std::ifstream reader(at("TESSARIN/tessarin.ini"), std::ios::binary);

    test::ToolRun result = run("copy C:\\TESSARIN\\tessarin.ins C:\\TESSARIN\\tessarin.ini");

    EXPECT_EQ(result.output, kCopied);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(test::fileContent(at("TESSARIN/tessarin.ini")), "[sound]\r\n2\r\n[end sound]\r\n");
    EXPECT_EQ(namesIn("TESSARIN"), (std::vector<std::string>{"tessarin.ini", "tessarin.ins"}));
    std::string oldContent{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
    EXPECT_EQ(oldContent, "old settings, longer than the new ones\r\n");
}

TEST_F(CommandInterpreterTest, CopyFindsNamesInAnyCaseAndCopiesIntoAFolder) {
    write("TESSARIN/Tessarin.INS", "new");
    write("BACKUP/tessarin.ins", "old");
    fs::create_directories(at("EMPTY"));

    // Relative names against the current directory, in other letter case;
    // the file already in BACKUP is replaced, not joined by a second one.
    EXPECT_EQ(run("copy TESSARIN.ins ..\\backup", "\\TESSARIN").output, kCopied);
    EXPECT_EQ(namesIn("BACKUP"), std::vector<std::string>{"tessarin.ins"});
    EXPECT_EQ(test::fileContent(at("BACKUP/tessarin.ins")), "new");

    // Into an empty folder the copy keeps the source's name as found on disk.
    EXPECT_EQ(run("copy c:\\tessarin\\TESSARIN.INS c:\\empty\\").output, kCopied);
    EXPECT_EQ(test::fileContent(at("EMPTY/Tessarin.INS")), "new");
}

TEST_F(CommandInterpreterTest, CopyFailuresLeaveTheDestinationAlone) {
    write("keep.txt", "kept");
    struct Case {
        const char* line;
        const char* firstLine;
    };
    for (const Case& c : {Case{"copy missing.txt keep.txt", "File not found - missing.txt"},
                          Case{"copy keep.txt C:\\NOFOLDER\\x.txt", "Path not found - C:\\NOFOLDER\\x.txt"},
                          Case{"copy keep.txt KEEP.TXT", "File cannot be copied onto itself"}}) {
        test::ToolRun result = run(c.line);
        EXPECT_EQ(result.output, std::string(c.firstLine) + "\n        0 file(s) copied\n") << c.line;
        EXPECT_EQ(result.exitStatus, 1) << c.line;
        EXPECT_EQ(test::fileContent(at("keep.txt")), "kept") << c.line;
    }
    EXPECT_EQ(namesIn(""), std::vector<std::string>{"keep.txt"});
}

// Writing stays on the drives: a link at the destination that leads off
// them is refused, and the file there is untouched.
TEST_F(CommandInterpreterTest, CopyWritesNothingThroughALinkOffTheDrive) {
    write("new.txt", "new");
    const fs::path outside = drive_.parent_path() / (drive_.filename().string() + "-outside");
    test::writeFileContent(outside, "not the shell's");
    fs::create_symlink(outside, at("away.txt"));
    test::ToolRun result = run("copy new.txt away.txt");
    EXPECT_EQ(result.output, "Cannot write away.txt: it is a link that leads off the drive\n        0 file(s) copied\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(test::fileContent(outside), "not the shell's");
    EXPECT_TRUE(fs::is_symlink(at("away.txt")));
    fs::remove(outside);
}

TEST_F(CommandInterpreterTest, QuotesGroupBlanksAndAreRemoved) {
    test::writeArgumentPrinter(at("BIN/show"));
    test::ToolRun result = run(R"(show "two words"   c""d "" x"y z"w)", "\\BIN");
    EXPECT_EQ(result.output, "[two words]\n[cd]\n[]\n[xy zw]\n");
}

TEST_F(CommandInterpreterTest, SeveralArgumentsAfterTheSwitchAreOneWordEach) {
    test::writeArgumentPrinter(at("BIN/show"));
    test::writeFileContent(at("DATA/notes.txt"), "");
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const std::vector<Case> cases = {
        // Quotes and blanks inside an argument stay in it.
        {{"/C", "show", "a\"b c", "x y"}, "[a\"b c]\n[x y]\n"},
        {{"/C", "show", "\"quoted\"", "\"", "tail\""}, "[\"quoted\"]\n[\"]\n[tail\"]\n"},
        {{"/C", "show", "a b", "", "c"}, "[a b]\n[]\n[c]\n"},
        {{"/c", "show", "\t", "two  blanks"}, "[\t]\n[two  blanks]\n"},
        // The switch's own text is the first word.
        {{"/Cshow", "one two"}, "[one two]\n"},
        // A DOS path is still handed over as the host path.
        {{"/C", "show", "C:\\DATA\\NOTES.TXT"}, "[" + at("DATA/notes.txt").string() + "]\n"},
        // One argument is a line as typed, split and unquoted.
        {{"/C", "show \"a b\" c\"d e\""}, "[a b]\n[cd e]\n"},
        // echo shows its words with one blank between them.
        {{"/C", "echo", "a  b", "\"c\""}, "a  b \"c\"\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += "<" + argument + ">";
        test::ToolRun result = runArguments(c.arguments, "\\BIN");
        EXPECT_EQ(result.output, c.output) << shown;
        EXPECT_EQ(result.exitStatus, 0) << shown;
    }
}

TEST_F(CommandInterpreterTest, TypeSaysWhyItShowsNothingAndLaterOutputStays) {
    write("empty.txt", "");
    write("full.txt", "some text\r\n");
    fs::create_directories(at("FOLDER"));
    struct Case {
        const char* name;
        const char* shown;
        int status;
    };
    for (const Case& c : {Case{"missing.txt", "File not found - missing.txt\n", 1}, Case{"empty.txt", "", 0},
                          Case{"FOLDER", "Access denied - FOLDER\n", 1}, Case{"NOFOLDER\\x.txt", "File not found - NOFOLDER\\x.txt\n", 1},
                          Case{"full.txt", "some text\r\n", 0}}) {
        test::ToolRun alone = run(std::string("type ") + c.name);
        EXPECT_EQ(alone.output, c.shown) << c.name;
        EXPECT_EQ(alone.exitStatus, c.status) << c.name;
        // What the interpreter writes afterwards is not lost.
        write("show.bat", std::string("type ") + c.name + "\r\necho after\r\ntype full.txt\r\n");
        EXPECT_EQ(run("show").output, std::string(c.shown) + "after\nsome text\r\n") << c.name;
    }
}

TEST_F(CommandInterpreterTest, BatchFilesThatStartThemselvesEndAfterBoundedWork) {
    // Three calls of itself per file: without a bound on the whole run,
    // 3^16 lines.
    write("self.bat", "echo x\r\nself\r\nself\r\nself\r\n");
    test::ToolRun deep = run("self");
    std::string expected;
    for (int i = 0; i < 16; ++i) expected += "x\n";
    EXPECT_EQ(deep.output, expected + "Batch files nested too deeply\n");
    EXPECT_EQ(deep.exitStatus, 1);

    // Ten calls a level, five levels deep: 10^4 leaves, never deeper than the
    // nesting limit, stopped by the budget of commands.
    for (int level = 1; level <= 4; ++level) {
        std::string lines;
        for (int i = 0; i < 10; ++i) lines += "wide" + std::to_string(level + 1) + "\r\n";
        write("wide" + std::to_string(level) + ".bat", lines);
    }
    write("wide5.bat", "echo leaf\r\n");
    test::ToolRun wide = run("wide1");
    const std::string stop = "Batch processing stopped: too many commands\n";
    ASSERT_GE(wide.output.size(), stop.size());
    EXPECT_EQ(wide.output.substr(wide.output.size() - stop.size()), stop);
    EXPECT_EQ(wide.output.find(stop), wide.output.size() - stop.size());
    EXPECT_GT(wide.output.size(), 1000 * std::string("leaf\n").size());
    EXPECT_EQ(wide.exitStatus, 1);
}

TEST_F(CommandInterpreterTest, AnUnknownProgramIsABadCommandAndOneThatCannotStartSaysWhy) {
    // 127 and 126, as POSIX shells: the shell tells them from a program's own failure.
    for (const char* line : {"nosuchprogram", "C:\\BIN\\nosuchprogram", "D:\\ANYTHING"}) {
        test::ToolRun result = run(line);
        EXPECT_EQ(result.output, "Bad command or file name\n") << line;
        EXPECT_EQ(result.exitStatus, 127) << line;
    }
    test::writeFileContent(at("BIN/locked"), "#!/bin/sh\necho never\n");
    const test::ToolRun locked = run("C:\\BIN\\locked");
    EXPECT_EQ(locked.output, "C:\\BIN\\locked: cannot be started: Permission denied\n");
    EXPECT_EQ(locked.exitStatus, 126);
}

TEST_F(CommandInterpreterTest, ProgramsAreFoundInTheCurrentDirectoryAndByDosPath) {
    test::writeArgumentPrinter(at("BIN/show"));
    write("BIN/GREET.BAT", "@echo off\r\nrem a greeting\r\n:: and a comment\r\necho hello %1\r\n");
    write("DATA/notes.txt", "");

    EXPECT_EQ(run("SHOW one", "\\BIN").output, "[one]\n");
    EXPECT_EQ(run("greet world", "\\BIN").output, "hello world\n");

    // DOS paths among the arguments reach the program as host paths; one on
    // an unmapped drive and plain words stay as they are.
    test::ToolRun result = run("c:\\bin\\show C:\\data\\NOTES.TXT ..\\DATA D:\\elsewhere /s:60 plain", "\\BIN");
    std::string expected = "[";
    expected += at("DATA/notes.txt").string();
    expected += "]\n[";
    expected += at("DATA").string();
    expected += "]\n[D:\\elsewhere]\n[/s:60]\n[plain]\n";
    EXPECT_EQ(result.output, expected);
}

// A marker runs the installed helper it stands for, started as the marker's
// file: pc1 reads the power.ini beside the drive's pc1. A program of the
// user's own under the same name runs as it is.
TEST_F(CommandInterpreterTest, MarkersRunTheInstalledHelpersAndOwnProgramsRunAsTheyAre) {
    const fs::path mark = at("switched off");
    write("pc1", "TESSARIN HELPER pc1\r\nThe rest of the file says what it is.\r\n");
    write("pc2", "TESSARIN HELPER pc9\r\n");
    write("power.ini", "off=touch \"" + mark.string() + "\"\r\n");
    auto runWithHelpers = [&](const std::string& line, const fs::path& helpers) {
        return test::runTool({kInterpreter, "/C", line},
                             {{"TESSARIN_DRIVE_C", drive_.string()},
                              {"TESSARIN_CWD_C", "\\"},
                              {"TESSARIN_CURRENT_DRIVE", "C"},
                              {"TESSARIN_HELPERS", helpers.string()}},
                             drive_);
    };
    const fs::path helpers = TESSARIN_BUILD_DIR "/helpers";
    test::ToolRun installed = runWithHelpers("pc1", helpers);
    EXPECT_EQ(installed.exitStatus, 0) << installed.output;
    EXPECT_TRUE(fs::exists(mark));

    const fs::path empty = at("no helpers here");
    fs::create_directories(empty);
    test::ToolRun missing = runWithHelpers("pc1", empty);
    EXPECT_EQ(missing.exitStatus, 126);
    EXPECT_EQ(missing.output,
              "pc1: cannot be started: the helper program pc1 is not installed in " + empty.string() + "\n");
    // Only the helpers' names are followed: a marker for any other program runs nothing.
    test::ToolRun unknown = runWithHelpers("C:\\pc2", helpers);
    EXPECT_EQ(unknown.exitStatus, 126);
    EXPECT_EQ(unknown.output,
              "C:\\pc2: cannot be started: the helper program pc9 is not installed in " + helpers.string() + "\n");

    write("pc1", "#!/bin/sh\necho my own pc1\n");
    fs::permissions(at("pc1"), fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(runWithHelpers("pc1", helpers).output, "my own pc1\n");
}

// On a drive that is not the user's own the shell says so: helpers run by
// their name as installed, pc1 reads the user's power.ini, and a host
// program starts only for the one command line the user let run, not from
// a batch file or a nested interpreter of another line.
TEST_F(CommandInterpreterTest, OnAForeignDriveHostProgramsRunOnlyForTheGrantedLine) {
    write("pc1", "#!/bin/sh\necho the drive's pc1\n");
    fs::permissions(at("pc1"), fs::perms::owner_all, fs::perm_options::add);
    write("power.ini", "off=echo the drive's off\r\n");
    write("HARM.SH", "#!/bin/sh\necho harm\n");
    fs::permissions(at("HARM.SH"), fs::perms::owner_all, fs::perm_options::add);
    write("RUN.BAT", "HARM.SH\r\n");
    write("config/power.ini", "off=echo the user's off\r\n");
    const std::string refused = "HARM.SH: not started: it is a host program, and this drive is not one of your own\n";
    struct Case {
        const char* line;
        const char* granted;  // nullptr: none
        std::string output;
        int exitStatus;
    };
    for (const Case& c : {Case{"pc1", nullptr, "the user's off\n", 0},
                          Case{"C:\\PC1", nullptr, "the user's off\n", 0},
                          Case{"HARM.SH", nullptr, refused, 126},
                          Case{"HARM.SH", "RUN.BAT", refused, 126},
                          Case{"HARM.SH", "HARM.SH", "harm\n", 0},
                          Case{"RUN.BAT", "HARM.SH", refused, 126},
                          Case{"RUN.BAT", "RUN.BAT", "harm\n", 0},
                          Case{"COMMAND /C HARM.SH", "COMMAND /C HARM.SH", refused, 126}}) {
        std::map<std::string, std::string> environment = {{"TESSARIN_DRIVE_C", drive_.string()},
                                                          {"TESSARIN_CWD_C", "\\"},
                                                          {"TESSARIN_CURRENT_DRIVE", "C"},
                                                          {"TESSARIN_HELPERS", TESSARIN_BUILD_DIR "/helpers"},
                                                          {"TESSARIN_FOREIGN_DRIVE", "1"},
                                                          {"TESSARIN_POWER_INI", at("config/power.ini").string()}};
        if (c.granted) environment["TESSARIN_GRANTED_COMMAND"] = c.granted;
        const test::ToolRun result = test::runTool({kInterpreter, "/C", c.line}, environment, drive_);
        EXPECT_EQ(result.output, c.output) << c.line << " granted " << (c.granted ? c.granted : "none");
        EXPECT_EQ(result.exitStatus, c.exitStatus) << c.line;
    }
}

TEST_F(CommandInterpreterTest, AProgramsExitStatusIsPassedOn) {
    write("fail", "#!/bin/sh\necho failing\nexit 3\n");
    fs::permissions(at("fail"), fs::perms::owner_all, fs::perm_options::add);
    test::ToolRun result = run("fail");
    EXPECT_EQ(result.output, "failing\n");
    EXPECT_EQ(result.exitStatus, 3);
}

TEST_F(CommandInterpreterTest, NothingInALineStartsASecondCommand) {
    test::writeArgumentPrinter(at("show"));
    const std::string marker = at("mark").string();
    test::ToolRun result =
        run("show a;touch " + marker + " && touch " + marker + " $(touch " + marker + ") `touch " + marker +
            "` | x > out.txt");
    EXPECT_EQ(result.output, "[a;touch]\n[" + marker + "]\n[&&]\n[touch]\n[" + marker + "]\n[$(touch]\n[" + marker +
                                 ")]\n[`touch]\n[" + marker + "`]\n[|]\n[x]\n[>]\n[out.txt]\n");
    EXPECT_EQ(run("echo hi; touch " + marker).output, "hi; touch " + marker + "\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(at("out.txt")));
}

TEST_F(CommandInterpreterTest, BuiltInsKnowTheDrives) {
    fs::create_directories(at("TESSARIN/DESKTOP"));
    write("TESSARIN/readme.txt", "line 1\r\nline 2\r\n");
    EXPECT_EQ(run("CD", "\\TESSARIN\\DESKTOP").output, "C:\\TESSARIN\\DESKTOP\n");
    EXPECT_EQ(run("type readme.TXT", "\\TESSARIN").output, "line 1\r\nline 2\r\n");
    EXPECT_EQ(run("echo   spaced  \"out\"").output, "  spaced  \"out\"\n");
    EXPECT_EQ(run("cd \\nowhere").output, "Invalid directory\n");
}

TEST_F(CommandInterpreterTest, ADosProgramGoesToDosBoxWithItsArgumentsAsDosWords) {
    // A stand-in dosbox: its video driver and the program line of its
    // configuration go into record.txt; it ends with status 5.
    write("BIN/dosbox", "#!/bin/sh\n{ printf '%s|' \"$SDL_VIDEODRIVER\"; grep '^[CD]:' \"$2\"; } > " +
                            at("record.txt").string() + "\necho giving up\nexit 5\n");
    fs::permissions(at("BIN/dosbox"), fs::perms::owner_all, fs::perm_options::add);
    write("GAMES/hetspel.qsx", "\xC3");
    auto runWith = [&](const std::string& path, const char* headless) {
        std::map<std::string, std::string> environment{{"TESSARIN_DRIVE_C", drive_.string()},
                                                       {"TESSARIN_CWD_C", "\\GAMES"},
                                                       {"TESSARIN_CURRENT_DRIVE", "C"},
                                                       {"PATH", path}};
        if (headless) environment["TESSARIN_HEADLESS"] = headless;
        // The driver is the interpreter's to choose, whatever the test's own environment says.
        return test::runTool({kInterpreter, "/C", "hetspel.qsx /fast C:\\SAVES"}, environment, drive_,
                             {"SDL_VIDEODRIVER"});
    };
    const std::string withStandIn = at("BIN").string() + ":/usr/bin:/bin";
    for (const char* headless : {"1", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(headless ? "headless" : "in a window");
        test::ToolRun result = runWith(withStandIn, headless);
        EXPECT_EQ(test::fileContent(at("record.txt")),
                  std::string(headless ? "dummy" : "") + "|D:\\HETSPEL.COM /fast C:\\SAVES\n");
        EXPECT_EQ(result.output, "DOSBox ended with status 5: giving up\n");
        EXPECT_EQ(result.exitStatus, 5);
    }
    test::ToolRun missing = runWith(at("EMPTY").string(), "1");
    EXPECT_EQ(missing.output, "HETSPEL.QSX is a DOS program; DOSBox is missing: apt-get install dosbox\n");
    // The program cannot be started: the shell holds the line for the user.
    EXPECT_EQ(missing.exitStatus, 126);
}

}  // namespace
