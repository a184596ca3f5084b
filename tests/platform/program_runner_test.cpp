// RunCommand and ReplaceProgram with the runner the machine was booted
// with: what they hand it, and how they take what it gives back. A runner
// of the test's own stands in for a host, so that the paths only the page
// takes (a DOS program where none can run) are seen here too.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos_services.h"
#include "platform/program_runner.h"
#include "platform/runtime.h"
#include "support/platform_fixture.h"

namespace {

class Capture : public platform::TextCapture {
public:
    void character(std::uint8_t c) override { text.push_back(static_cast<char>(c)); }
    void lineEnd() override { text.push_back('\n'); }
    std::string text;
};

// Says what the test tells it to, and keeps what it was asked.
class ScriptedDos final : public platform::DosRunner {
public:
    platform::DosProgramRun run(const platform::DosProgramLaunch& launch,
                                const std::function<void()>& beforeStart) override {
        asked = launch;
        if (beforeStart) beforeStart();
        return answer;
    }
    std::optional<platform::DosProgramLaunch> asked;
    platform::DosProgramRun answer;
};

class ScriptedRunner final : public platform::ProgramRunner {
public:
    host::Result<platform::CommandRun> runCommand(const platform::CommandLaunch& launch,
                                                  platform::CommandWatch& watch) override {
        commandLine = launch.commandLine;
        if (startError != 0) return host::systemFailure(startError);
        watch.started();
        watch.output(output);
        if (duringRun) duringRun();
        for (int i = 0; i < endChecks; ++i) endsAsked += watch.shouldEnd() ? 1 : 0;
        return answer;
    }
    host::HostFailure replaceShell(const platform::HostProgramStart&) override { return host::systemFailure(ENOEXEC); }
    platform::DosRunner& dosPrograms() override { return dos; }

    std::string commandLine;
    std::string output;
    int endChecks = 0;
    std::function<void()> duringRun;
    int endsAsked = 0;
    platform::CommandRun answer;
    int startError = 0;  // nonzero: the start fails with it
    ScriptedDos dos;
};

class ProgramRunnerTest : public test::PlatformTest {
protected:
    ProgramRunnerTest() {
        runtime->options.programs = runner;
        runtime->options.bundledInterpreter = "/bin/true";
        runtime->environment.set("COMSPEC", std::nullopt);
        runtime->textCapture = &capture;
    }
    // The exit status the shell ended with, or nothing when it went on.
    template <typename Body>
    std::optional<int> endOf(Body&& body) {
        try {
            body();
        } catch (const ProgramEnd& end) {
            return end.exitStatus;
        }
        return std::nullopt;
    }

    std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
    Capture capture;
};

TEST_F(ProgramRunnerTest, AShellEndingLineComesAfterWhatTheCommandWrote) {
    runner->output = "started\n";
    runner->answer.shellEnds = "GUESS.COM is a DOS program: none runs here";
    EXPECT_EQ(endOf([] { RunCommand("guess"); }), 1);
    EXPECT_EQ(runner->commandLine, "guess");
    EXPECT_EQ(capture.text, "started\nGUESS.COM is a DOS program: none runs here\n");
    EXPECT_EQ(host.titleNotice, "GUESS.COM is a DOS program: none runs here");
    EXPECT_EQ(runtime->minuteHeld, 0);
}

TEST_F(ProgramRunnerTest, AStartThatFailsIsTheShellsFailure) {
    struct Case {
        int startError;
        Failure failure;
    };
    for (const Case& c : {Case{ENOMEM, Failure::OutOfMemory}, Case{EAGAIN, Failure::OutOfMemory},
                          Case{ENOENT, Failure::IllegalFunctionCall}}) {
        runner->startError = c.startError;
        EXPECT_EQ(test::failureOf([] { RunCommand("anything"); }), c.failure) << c.startError;
    }
    EXPECT_EQ(capture.text, "");
    runtime->options.programs.reset();
    EXPECT_EQ(test::failureOf([] { RunCommand("anything"); }), Failure::IllegalFunctionCall);
}

// A window closed while the command runs asks it to end, once; a command
// asked to end is not reported, however it ended.
TEST_F(ProgramRunnerTest, AWindowClosedMeanwhileAsksTheCommandToEndOnce) {
    runner->output = "working\n";
    runner->endChecks = 3;
    runner->duringRun = [this] { machine.requestQuit(); };
    runner->answer.exitStatus = 143;
    runner->answer.askedToEnd = true;
    EXPECT_EQ(endOf([] { RunCommand("anything"); }), std::nullopt);
    EXPECT_EQ(runner->endsAsked, 1);
    EXPECT_EQ(capture.text, "working\n");
}

TEST_F(ProgramRunnerTest, TheDosRunnerTakesTheStoredGamesPlace) {
    writeFile("hetspel.qsx", "\xC3");
    struct Case {
        platform::DosProgramResult result;
        int exitStatus;
        std::string message;
        std::string shown;  // at the text cursor
    };
    for (const Case& c : {Case{platform::DosProgramResult::Ran, 3, "", ""},
                          Case{platform::DosProgramResult::Unavailable, 1, "HETSPEL.QSX needs another version",
                               "HETSPEL.QSX needs another version\n"}}) {
        capture.text.clear();
        runner->dos.answer = {c.result, c.exitStatus, c.message, false};
        EXPECT_EQ(endOf([] { ReplaceProgram("hetspel.qsx"); }), c.exitStatus);
        ASSERT_TRUE(runner->dos.asked);
        EXPECT_EQ(runner->dos.asked->shownName, "HETSPEL.QSX");
        EXPECT_EQ(runner->dos.asked->image, drivePath() / "hetspel.qsx");
        EXPECT_EQ(runner->dos.asked->display, platform::EmulatorDisplay::Headless);
        EXPECT_EQ(capture.text, c.shown);
    }
}

}  // namespace
