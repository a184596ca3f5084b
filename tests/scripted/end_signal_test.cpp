// SIGTERM, SIGINT and SIGHUP sent to the real binary while a link's program
// runs end the shell as a closed window does: the program and its
// interpreter are ended, the temporary folders go, the status is 128 + N.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_drive.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Whether the process is there and not merely waiting to be reaped.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

template <typename Condition>
bool within(std::chrono::seconds limit, Condition condition) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class ScriptedEndSignal : public ::testing::Test {
protected:
    ScriptedEndSignal()
        : driveFolder(test::makeTempFolder("signal-drive")), work(test::makeTempFolder("signal-run")),
          temporary(test::makeTempFolder("signal-tmp")) {}
    ~ScriptedEndSignal() override {
        for (const fs::path& folder : {driveFolder, work, temporary}) fs::remove_all(folder);
    }

    // The shell headless with its temporary folders in `temporary`, clicking
    // link 1 once the desktop is up.
    pid_t startShell() {
        std::ofstream(work / "script.txt") << "wait 5\nclick 50 35\nwait 1000\n";
        std::vector<std::string> args = {TESSARIN_BUILD_DIR "/tessarin", "--headless", "--drive",
                                         "C=" + driveFolder.string(), "--script", (work / "script.txt").string()};
        const std::string tmpdir = "TMPDIR=" + temporary.string();
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(work.c_str()) != 0) _exit(127);
            putenv(const_cast<char*>(tmpdir.c_str()));
            FILE* err = std::fopen((work / "stderr.txt").c_str(), "wb");
            if (err) dup2(fileno(err), 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    fs::path driveFolder, work, temporary;
};

struct SignalCase {
    int signal;
    bool programIgnoresTerm;
};

// One signal a test, so that the three run side by side: a program that
// ignores SIGTERM holds its test for the termination grace.
class ScriptedEndSignalCase : public ScriptedEndSignal, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ScriptedEndSignalCase, TheProgramInFrontAndTheTemporaryFoldersGoWithTheShell) {
    const SignalCase& c = GetParam();
    {
        fs::remove_all(driveFolder);
        test::FixtureDrive drive;
        drive.links[1] = test::linkFile("Long", "C:\\", "C:\\LONG.SH");
        drive.writeTo(driveFolder);
        // The program notes its own and its interpreter's process, then runs
        // until it is ended.
        const fs::path pids = driveFolder / "pids.txt";
        std::ofstream(driveFolder / "LONG.SH")
            << "#!/bin/sh\n"
            << (c.programIgnoresTerm ? "trap '' TERM\n" : "") << "echo $$ $PPID > " << pids.string() << ".new\n"
            << "mv " << pids.string() << ".new " << pids.string() << "\n"
            << "while :; do sleep 0.1; done\n";
        chmod((driveFolder / "LONG.SH").c_str(), 0755);
        test::trustAsOwnDrive(driveFolder);

        const pid_t shell = startShell();
        ASSERT_TRUE(within(60s, [&] { return fs::exists(pids); })) << "the link's program did not start";
        pid_t program = 0, interpreter = 0;
        std::ifstream(pids) >> program >> interpreter;
        ASSERT_GT(program, 0);
        ASSERT_TRUE(running(program));
        EXPECT_FALSE(fs::is_empty(temporary)) << "the headless host keeps a folder there";

        ASSERT_EQ(kill(shell, c.signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(shell, &status, 0), shell);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << test::readWholeFile(work / "stderr.txt");

        EXPECT_TRUE(within(5s, [&] { return !running(program) && !running(interpreter); }))
            << "left behind: " << (running(program) ? "the program " : "") << (running(interpreter) ? "the interpreter" : "");
        EXPECT_TRUE(fs::is_empty(temporary));
        if (running(program)) kill(program, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, ScriptedEndSignalCase,
                         ::testing::Values(SignalCase{SIGTERM, true}, SignalCase{SIGINT, false},
                                           SignalCase{SIGHUP, false}),
                         [](const ::testing::TestParamInfo<SignalCase>& param) {
                             return param.param.signal == SIGTERM ? "Term" : param.param.signal == SIGINT ? "Int" : "Hup";
                         });

}  // namespace
