// Whatever ends the real binary, and whenever, each file it writes keeps
// its old content or gets the whole new one: SIGTERM at random moments,
// one call of the disk failing (a preloaded library), kill -9. Nothing is
// left behind: no temporary file (a killed run's go at the next start), no
// process, and the shell starts again. One loop per path the shell writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/common/wave_io.h"
#include "sound/wave_bytes.h"
#include "support/fixture_drive.h"
#include "support/leftovers.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kOnTheDesktop = "wait 5\n";

// One path the shell writes: what it writes, the script that makes it
// write, the file's content before and after.
struct WritePath {
    const char* name;
    const char* file;     // below the drive
    const char* pattern;  // in the names of the file and of its temporary
    std::string script;
    std::string before;
    std::string after;
    // The message on standard error when that file's write fails; the shell
    // ends with status 1, or goes on (0) when `goesOn`.
    const char* failureMessage;
    bool goesOn = false;
};

std::string manyLines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line) text += "line " + std::to_string(line) + "\r\n";
    return text;
}

const std::string kColours =
    "[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n";
// A big sound makes a long copy, and a long window for the signal.
const std::string kBigSound = test::waveFile({}, std::string(4 << 20, '\x80'));

std::vector<WritePath> writePaths() {
    return {
        {"the shutdown choice", "TESSARIN/tsx.ini", "tsx.ini",
         std::string(kOnTheDesktop) + "key esc\nwait 0.3\nkey 2\nwait 0.1\nkey esc\nwait 2\n", "3\r\n", "2\r\n",
         "Disk full in StoreChoice: C:\\TESSARIN\\tsx.ini"},
        {"the stored game", "hetspel.qsx", "hetspel.qsx", std::string(kOnTheDesktop) + "key o\nwait 1\nkey x\nwait 1\n",
         "the old game", manyLines(20000), "Disk full in GameRunner: hetspel.qsx"},
        {"the settings copy", "TESSARIN/tessarin.ini", "tessarin.ini",
         std::string(kOnTheDesktop) + "key g\nwait 0.3\nclick 300 135\nwait 0.3\nclick 300 285\nwait 7\n",
         kColours + "[sound]\r\n0\r\n[end sound]\r\n", kColours + "[sound]\r\n1\r\n[end sound]\r\n",
         "tessarin: copy C:\\TESSARIN\\tessarin.ins C:\\TESSARIN\\tessarin.ini: Cannot write "
         "C:\\TESSARIN\\tessarin.ini: "
         "No space left on device; 0 file(s) copied",
         true},
        {"the name prompt's copy", "TESSARIN/dat1.cfg", "dat1.cfg",
         std::string(kOnTheDesktop) +
             "key g\nwait 0.3\nclick 410 85\nwait 0.3\ntype big\nkey enter\ntype y\nkey enter\nwait 2\n",
         "the old start sound", kBigSound, "Disk full in SoundFilePrompt: C:\\TESSARIN\\dat1.cfg"},
    };
}

class ScriptedEndAtAnyMoment : public ::testing::Test {
protected:
    ScriptedEndAtAnyMoment()
        : driveFolder(test::makeTempFolder("moment-drive")), tmp(test::makeTempFolder("moment-tmp")),
          state(test::makeTempFolder("moment-state")), programs(test::makeTempFolder("moment-path")) {
        // What the links run; no DOSBox, for the game is no DOS program.
        fs::create_symlink("/bin/sleep", programs / "sleep");
    }
    ~ScriptedEndAtAnyMoment() override {
        for (const fs::path& folder : {driveFolder, tmp, state, programs}) fs::remove_all(folder);
    }

    void writeDrive(const WritePath& path) {
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder);
        test::FixtureDrive drive;
        drive.writeTo(driveFolder);
        put("TESSARIN/spel1.qsx", "header\r\n" + manyLines(20000));
        put("TESSARIN/BIG.WAV", kBigSound);
        put(path.file, path.before);
    }
    void put(const fs::path& file, const std::string& bytes) const {
        std::ofstream(driveFolder / file, std::ios::binary) << bytes;
    }
    std::string content(const fs::path& file) const { return test::readWholeFile(driveFolder / file); }

    // The environment of the runs: temporary folders and the register of
    // files being written are the test's own; PATH has only what the links
    // run.
    std::map<std::string, std::string> environment(const std::string& fault = {}) const {
        std::map<std::string, std::string> values = {
            {"TMPDIR", tmp.string()}, {"XDG_STATE_HOME", state.string()}, {"PATH", programs.string()}};
        if (!fault.empty()) {
            values["LD_PRELOAD"] = TESSARIN_FAULT_SHIM;
            values["TESSARIN_FAULT"] = fault;
            // The sanitizers' runtime comes after the preloaded library.
            const char* asan = std::getenv("ASAN_OPTIONS");
            values["ASAN_OPTIONS"] =
                std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
        }
        return values;
    }

    // Nothing of the program's naming is left: no temporary beside the
    // files, no register entry, no private folder.
    void expectNothingLeft() const {
        EXPECT_EQ(test::temporariesBelow(driveFolder), std::vector<fs::path>{});
        const fs::path writing = state / "tessarin" / "writing";
        if (fs::exists(writing))
            for (const auto& entry : fs::directory_iterator(writing))
                ADD_FAILURE() << "the register entry " << entry.path().filename() << " for "
                              << fs::read_symlink(entry.path()) << " was left";
        for (const auto& entry : fs::directory_iterator(tmp))
            ADD_FAILURE() << entry.path().filename() << " was left in TMPDIR";
    }

    // The shell starts again on the drive and reaches the desktop.
    void expectAStart() const {
        test::StartedShell again = test::startShell(driveFolder, "wait 5\nquit\n", {}, environment());
        test::ShellRun r = test::finishShell(again);
        EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    }

    fs::path driveFolder, tmp, state, programs;
};

// Real time from a start until its run is over, without a signal.
std::chrono::milliseconds runTime(const std::function<test::ShellRun()>& run) {
    const auto start = std::chrono::steady_clock::now();
    test::ShellRun r = run();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// SIGTERM at a random moment of the run, one path each: the file is old or
// new, never torn; nothing is left; the shell starts again.
class ScriptedSignalOnAPath : public ScriptedEndAtAnyMoment, public ::testing::WithParamInterface<int> {};

TEST_P(ScriptedSignalOnAPath, ASignalAtAnyMomentLeavesTheOldOrTheNewFile) {
    constexpr int kTrials = 12;
    const WritePath path = writePaths()[static_cast<std::size_t>(GetParam())];
    std::mt19937 random(20261225 + static_cast<unsigned>(GetParam()));
    writeDrive(path);
    const auto whole =
        runTime([&] { return test::finishShell(test::startShell(driveFolder, path.script, {}, environment())); });
    ASSERT_EQ(content(path.file), path.after) << "the run without a signal writes the new file";
    int old = 0, complete = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        writeDrive(path);
        test::StartedShell started = test::startShell(driveFolder, path.script, {}, environment());
        std::this_thread::sleep_for(std::chrono::milliseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(whole.count()))(random)));
        kill(started.process, SIGTERM);
        test::ShellRun r = test::finishShell(started);
        const std::string now = content(path.file);
        EXPECT_TRUE(now == path.before || now == path.after)
            << "trial " << trial << ": " << now.size() << " bytes, status " << r.exitStatus << "\n"
            << r.standardError;
        (now == path.before ? old : complete) += 1;
        expectNothingLeft();
    }
    std::cout << path.name << ": " << kTrials << " signals, " << old << " left the old file, " << complete
              << " the new one\n";
    expectAStart();
}

std::string PathName(const ::testing::TestParamInfo<int>& path) {
    const char* const names[] = {"TheShutdownChoice", "TheStoredGame", "TheSettingsCopy", "TheNamePromptsCopy"};
    return names[path.param];
}
INSTANTIATE_TEST_SUITE_P(EveryPath, ScriptedSignalOnAPath, ::testing::Range(0, 4), PathName);

// Each step of each write fails once (a full disk): the old file stays,
// nothing is left, and the failure is said; the shell ends with it, or
// goes on where the shell does not look at the outcome (the interpreter's copy).
TEST_F(ScriptedEndAtAnyMoment, AFailingStepLeavesTheOldFileAndSaysSo) {
    for (const WritePath& path : writePaths()) {
        for (const char* call : {"write", "fsync", "close", "rename"}) {
            SCOPED_TRACE(std::string(path.name) + ", " + call);
            writeDrive(path);
            test::ShellRun r = test::finishShell(test::startShell(
                driveFolder, path.script, {}, environment(std::string(call) + " " + path.pattern + " ENOSPC")));
            EXPECT_EQ(content(path.file), path.before);
            EXPECT_EQ(r.exitStatus, path.goesOn ? 0 : 1) << r.standardError;
            EXPECT_NE(r.standardError.find(path.failureMessage), std::string::npos) << r.standardError;
            // Nothing is started after a game that could not be saved.
            EXPECT_EQ(r.standardError.find("DOSBox"), std::string::npos) << r.standardError;
            expectNothingLeft();
        }
    }
}

// A write that puts no byte and gives no error fails too, on every path:
// the run does not spin on it, the old file stays and the failure is said.
TEST_F(ScriptedEndAtAnyMoment, AWriteThatPutsNothingIsAFailure) {
    for (const WritePath& path : writePaths()) {
        SCOPED_TRACE(path.name);
        writeDrive(path);
        test::ShellRun r = test::finishShell(test::startShell(
            driveFolder, path.script, {}, environment(std::string("write ") + path.pattern + " ZERO")));
        EXPECT_EQ(content(path.file), path.before);
        EXPECT_EQ(r.exitStatus, path.goesOn ? 0 : 1) << r.standardError;
        const char* said = path.goesOn ? "Input/output error" : "Device I/O error";
        EXPECT_NE(r.standardError.find(said), std::string::npos) << r.standardError;
        expectNothingLeft();
    }
}

// The run's output files take their names only when complete: a failing
// step keeps the earlier file and ends the run with status 2; a signal at
// any moment leaves the earlier file or the whole new one.
TEST_F(ScriptedEndAtAnyMoment, OutputFilesAreOldOrWhole) {
    test::FixtureDrive drive;
    drive.writeTo(driveFolder);
    const fs::path out = tmp / "out";
    fs::create_directories(out);
    const std::vector<std::string> options = {"--final-screenshot", (out / "end.png").string(),
                                              "--audio-out",        (out / "sound.wav").string(),
                                              "--port-log",         (out / "ports.log").string()};
    const char* const names[] = {"end.png", "sound.wav", "ports.log"};
    auto putOld = [&] {
        for (const char* name : names) std::ofstream(out / name) << "old " << name;
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        putOld();
        const std::string fault = std::string("rename ") + name + " EIO";
        test::ShellRun r = test::finishShell(test::startShell(driveFolder, "wait 5\n", options, environment(fault)));
        EXPECT_EQ(r.exitStatus, 2) << r.standardError;
        EXPECT_EQ(test::readWholeFile(out / name), std::string("old ") + name);
        EXPECT_NE(r.standardError.find(name), std::string::npos) << r.standardError;
    }
    // A signal at a random moment of the run, or after it.
    const char* const script = "wait 5\nwait 120\n";
    const auto run =
        runTime([&] { return test::finishShell(test::startShell(driveFolder, script, options, environment())); });
    constexpr int kTrials = 8;
    std::mt19937 random(5);
    int whole = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        putOld();
        test::StartedShell started = test::startShell(driveFolder, script, options, environment());
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<long>(0, static_cast<long>(run.count()))(random)));
        kill(started.process, SIGTERM);
        test::ShellRun r = test::finishShell(started);
        EXPECT_TRUE(r.exitStatus == 0 || r.exitStatus == 128 + SIGTERM) << r.exitStatus << r.standardError;
        const bool old = test::readWholeFile(out / "end.png") == "old end.png";
        if (old) {
            for (const char* name : names) EXPECT_EQ(test::readWholeFile(out / name), std::string("old ") + name);
        } else {
            ++whole;
            EXPECT_TRUE(test::readPng(out / "end.png").has_value());
            EXPECT_TRUE(host::readWaveFile(out / "sound.wav").has_value());
            EXPECT_NE(test::readWholeFile(out / "ports.log"), "old ports.log");
        }
        EXPECT_EQ(test::temporariesBelow(out), std::vector<fs::path>{});
    }
    std::cout << "output files: " << kTrials << " signals, " << whole << " wrote three whole files, " << kTrials - whole
              << " came before the run had any and kept the old ones\n";
}

// kill -9 at a random moment, while the stored game is written or a link's
// program runs: no process of the run outlives it, and the next start
// removes what it left (temporaries, the register's entries, its private
// folder).
TEST_F(ScriptedEndAtAnyMoment, AKilledShellLeavesNoProcessAndTheNextStartTidiesUp) {
    constexpr int kTrials = 10;
    std::mt19937 random(9);
    int killedInTheMiddle = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const bool game = trial % 2 == 0;
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder);
        test::FixtureDrive drive;
        drive.links[1] = test::linkFile("Long", "C:\\", "sleep 60");
        drive.writeTo(driveFolder);
        put("TESSARIN/spel1.qsx", "header\r\n" + manyLines(200000));
        put("hetspel.qsx", "the old game");
        const std::string mark = "TESSARIN_TEST_RUN=" + std::to_string(getpid()) + "-" + std::to_string(trial);
        std::map<std::string, std::string> values = environment();
        values[mark.substr(0, mark.find('='))] = mark.substr(mark.find('=') + 1);
        const std::string script =
            std::string(kOnTheDesktop) + (game ? "key o\nwait 1\nkey x\n" : "click 50 35\n") + "wait 1000\n";
        test::StartedShell started = test::startShell(driveFolder, script, {}, values);
        // Until the game is being written or the link's program runs.
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        auto busy = [&] {
            return game ? !test::temporariesBelow(driveFolder).empty() : test::processesMarked(mark).size() >= 3;
        };
        while (!busy() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(busy()) << "the run never got busy";
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 30)(random)));
        kill(started.process, SIGKILL);
        test::ShellRun r = test::finishShell(started);
        // The game may have been written and handed on (there is no DOSBox)
        // just before the kill.
        EXPECT_TRUE(r.exitStatus == 128 + SIGKILL || (game && r.exitStatus == 1)) << r.exitStatus;
        killedInTheMiddle += r.exitStatus == 128 + SIGKILL;
        const auto waitUntil = std::chrono::steady_clock::now() + 5s;
        while (!test::processesMarked(mark).empty() && std::chrono::steady_clock::now() < waitUntil)
            std::this_thread::sleep_for(10ms);
        for (pid_t orphan : test::processesMarked(mark)) {
            ADD_FAILURE() << "process " << orphan << " outlived the shell";
            kill(orphan, SIGKILL);
        }
        const std::string game_ = content("hetspel.qsx");
        EXPECT_TRUE(game_ == "the old game" || game_ == manyLines(200000)) << game_.size() << " bytes";
        expectAStart();
        expectNothingLeft();
    }
    std::cout << "kill -9: " << kTrials << " trials, " << killedInTheMiddle
              << " killed in the middle; no process left, every leftover removed by the next start\n";
}

// A headless script cannot reach a program in front of the shell: once it
// has no command left (or only its quit), the program gets the rest of the last wait and is
// then ended (SIGTERM, SIGKILL two seconds later), which the terminal says.
TEST_F(ScriptedEndAtAnyMoment, AScriptWithNoCommandLeftEndsTheProgramInFront) {
    struct Case {
        const char* what;
        std::string script;
        const char* said;
        std::vector<std::string> arguments = {};
    };
    const std::string forever("\xEB\xFE\r\n", 4);  // a DOS program that jumps to itself
    const std::string storedGame = std::string(kOnTheDesktop) + "key o\nwait 1\nkey x\nwait 3\n";
    std::vector<Case> cases = {
        {"a link's program", std::string(kOnTheDesktop) + "click 50 35\nwait 0.5\n", "the command sleep 60 still ran"},
        {"a link's program, then a quit", std::string(kOnTheDesktop) + "click 50 35\nwait 0.5\nquit\n",
         "the command sleep 60 still ran"},
        {"the stored game on the shell's PC", storedGame,
         "the script has no more commands, and HETSPEL.QSX still ran: it was ended"},
    };
    const bool dosBox = fs::exists("/usr/bin/dosbox");
    if (dosBox)
        cases.push_back({"the stored game in DOSBox", storedGame, "DOSBox still ran HETSPEL.QSX", {"--dos-programs=dosbox"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder);
        test::FixtureDrive drive;
        drive.links[1] = test::linkFile("Long", "C:\\", "sleep 60");
        drive.writeTo(driveFolder);
        put("TESSARIN/spel1.qsx", "header\r\n" + forever);
        std::map<std::string, std::string> values = environment();
        if (dosBox) fs::create_symlink("/usr/bin/dosbox", programs / "dosbox");
        const auto start = std::chrono::steady_clock::now();
        test::ShellRun r = test::finishShell(test::startShell(driveFolder, c.script, c.arguments, values));
        const auto took = std::chrono::steady_clock::now() - start;
        fs::remove(programs / "dosbox");
        EXPECT_NE(r.standardError.find(c.said), std::string::npos) << r.standardError;
        EXPECT_LT(took, 30s);
    }
    if (!dosBox) std::cout << "dosbox is not installed: only the link's program was ended\n";
}

}  // namespace
