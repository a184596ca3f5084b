// RunCommand, ReplaceProgram and ReadEnvironment with the bundled command
// interpreter on a drive C: in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/common/wave_io.h"
#include "machine/machine.h"
#include "platform/dos_emulator.h"
#include "platform/dos_paths.h"
#include "platform/host_processes.h"
#include "platform/machine_services.h"
#include "platform/runtime.h"
#include "support/fake_host.h"
#include "support/platform_fixture.h"
#include "support/temp_folder.h"
#include "host/system/host_programs.h"
#include "support/saved_variable.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInterpreter = TESSARIN_BUILD_DIR "/tools/command_interpreter/tessarin-command";
const fs::path kSpeakerPlayer = TESSARIN_BUILD_DIR "/tools/speaker_player/pc";

class Capture : public platform::TextCapture {
public:
    void character(std::uint8_t c) override { text.push_back(static_cast<char>(c)); }
    void lineEnd() override { text.push_back('\n'); }
    std::string text;
};

class ProcessesTest : public test::PlatformTest {
protected:
    ProcessesTest() {
        runtime->environment.set("COMSPEC", std::nullopt);
        runtime->options.bundledInterpreter = kInterpreter;
        runtime->textCapture = &capture;
    }
    void writeScript(const std::string& relativePath, const std::string& body) {
        writeFile(relativePath, "#!/bin/sh\n" + body);
        fs::permissions(drivePath() / relativePath, fs::perms::owner_all, fs::perm_options::add);
    }
    Capture capture;
};

TEST_F(ProcessesTest, CommandLinesOfUpTo124CharactersRun) {
    writeScript("QUIET", "echo \"ran with ${#1}\"\n");
    const std::string longest = "quiet " + std::string(118, 'x');
    RunCommand(longest);
    EXPECT_EQ(capture.text, "ran with 118\n");

    EXPECT_EQ(test::failureOf([&] { RunCommand(longest + "x"); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(capture.text, "ran with 118\n");
    EXPECT_EQ(runtime->minuteHeld, 0);
}

TEST_F(ProcessesTest, OutputAppearsAtTheCursorInCodePage437) {
    // UTF-8 é and a box line have code page 437 bytes, an emoji has none,
    // a byte that is not UTF-8 passes as it is, and '\r' is dropped.
    writeScript("SAY", "printf 'caf\\303\\251\\r\\n\\342\\224\\200 \\360\\237\\230\\200 \\377\\n' ; echo err >&2\n");
    RunCommand("say");
    EXPECT_EQ(capture.text, "caf\x82\n\xc4 ? \xff\nerr\n");
}

TEST_F(ProcessesTest, TheCommandRunsInTheCurrentDirectoryWithTheDrives) {
    writeScript("TESSARIN/WHERE", "pwd\n");
    ASSERT_EQ(runtime->drives->changeDirectory("C:\\TESSARIN"), platform::PathError::None);
    RunCommand("where");
    EXPECT_EQ(capture.text, fs::canonical(drivePath() / "TESSARIN").string() + "\n");
}

TEST_F(ProcessesTest, AProgramLeftRunningInTheBackgroundDoesNotHoldTheShell) {
    // The background process keeps the output pipe open long after the
    // command ended; RunCommand returns when the command itself has ended.
    writeScript("DETACH", "sleep 120 &\necho $! > detached.pid\necho started\n");
    RunCommand("detach");
    EXPECT_EQ(capture.text, "started\n");
    pid_t detached = std::stoi(readFile("detached.pid"));
    EXPECT_EQ(kill(detached, 0), 0) << "the background process should still run";
    kill(detached, SIGKILL);
}

TEST_F(ProcessesTest, ACommandThatFailsIsSaidAndHoldsTheWindowUntilAKey) {
    // A link's command that cannot start holds its message 5 s (headless
    // too); a program's own failure is only said. Either stands in the title
    // until the user acts, and a program end before that keeps the window.
    writeFile("TESSARIN/desktop/1.lnk", "y\r\nBroken\r\nC:\\\r\nno-such-program\r\n");
    OpenFile("C:\\TESSARIN\\desktop\\1.lnk", 1, FileMode::ForReading);
    std::string command;
    for (int line = 0; line < 4; ++line) command = ReadLine(1);
    CloseFile(1);
    writeScript("FAIL", "echo giving up\nexit 3\n");
    constexpr machine::Nanoseconds kSecond = machine::kNanosecondsPerSecond;
    struct Case {
        const char* command;
        bool window;
        machine::Nanoseconds held;  // by RunCommand
        std::string notice;
    };
    const std::string link = "C:\\TESSARIN\\desktop\\1.lnk (" + (drivePath() / "TESSARIN/desktop/1.lnk").string() + ") line 4: ";
    const Case cases[] = {
        {"no-such-program", false, 5 * kSecond, link + "no-such-program: Bad command or file name"},
        {"fail", false, 0, "fail: giving up (exit status 3)"},
        {"fail", true, 0, "fail: giving up (exit status 3)"},
    };
    ASSERT_EQ(command, "no-such-program");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host.windowShown = c.window;
        const machine::Nanoseconds start = host.now();
        RunCommand(c.command);
        EXPECT_GE(host.now() - start, c.held);
        EXPECT_LT(host.now() - start, c.held + kSecond);
        EXPECT_EQ(host.titleNotice, c.notice);
        // The end of the program waits for the notice to be read in a window.
        const machine::Nanoseconds ending = host.now();
        EXPECT_THROW(EndProgram(), ProgramEnd);
        EXPECT_EQ(host.now() - ending >= 60 * kSecond, c.window);
        // A key ends the notice.
        machine.pressKey({'x', 0x2D});
        machine.keyboard.discardAll();
        RunCommand("echo fine");
        EXPECT_EQ(host.titleNotice, "");
    }
}

TEST_F(ProcessesTest, ComspecChoosesTheInterpreter) {
    writeScript("MYSHELL", "echo \"mine: $1 $2\"\n");
    writeFile("README.TXT", "not a program");
    // Markers stand for the installed helpers, here in C:\HELPERS.
    writeScript("HELPERS/tessarin-command", "echo \"helper: $1 $2 $TESSARIN_HELPERS\"\n");
    runtime->options.helperFolder = drivePath() / "HELPERS";
    writeFile("BIN/COMMAND.COM", "TESSARIN HELPER tessarin-command\r\n");
    writeFile("MARKER.COM", "TESSARIN HELPER tessarin-command\r\n");
    writeFile("OTHER.COM", "TESSARIN HELPER pc9\r\n");
    const std::string helper = "helper: /C echo hi " + (drivePath() / "HELPERS").string() + "\n";
    struct Case {
        const char* comspec;
        const char* shown;  // nullptr: Illegal function call
    };
    for (const Case& c : {Case{"", "hi\n"},                          // unset: the bundled one
                          Case{"C:\\DOS\\COMMAND.COM", "hi\n"},      // a COMMAND.COM the drive lacks
                          Case{"C:\\MYSHELL", "mine: /C echo hi\n"},  // a host program
                          Case{"C:\\BIN\\COMMAND.COM", helper.c_str()},  // the helper a marker stands for
                          Case{"C:\\MARKER.COM", nullptr},  // a marker counts only at its helper's name
                          Case{"C:\\OTHER.COM", nullptr},             // a marker for no helper
                          Case{"C:\\NOPE.EXE", nullptr}, Case{"C:\\README.TXT", nullptr}}) {
        runtime->environment.set("COMSPEC", c.comspec);
        capture.text.clear();
        std::optional<Failure> failure = test::failureOf([] { RunCommand("echo hi"); });
        if (c.shown) {
            EXPECT_EQ(failure, std::nullopt) << c.comspec;
            EXPECT_EQ(capture.text, c.shown) << c.comspec;
        } else {
            EXPECT_EQ(failure, Failure::IllegalFunctionCall) << c.comspec;
        }
    }
}

TEST_F(ProcessesTest, ReplacingTheShellByAMissingFileFails) {
    writeFile("GAME", "a file without the .EXE the name gets");
    EXPECT_EQ(test::failureOf([] { ReplaceProgram("GAME"); }), Failure::FileNotFound);
    EXPECT_EQ(test::failureOf([] { ReplaceProgram("hetspel.qsx"); }), Failure::FileNotFound);
    EXPECT_EQ(test::failureOf([] { ReplaceProgram("C:\\NOFOLDER\\hetspel.qsx"); }), Failure::PathNotFound);
}

TEST_F(ProcessesTest, ADosProgramWithoutAnEmulatorEndsTheShellWithAMessage) {
    writeFile("hetspel.qsx", "MZ\x90\x00 a relocatable image");
    // No emulator can be found, so the test process is never replaced.
    std::optional<int> status;
    {
        test::SavedVariable path("PATH", "");
        try {
            ReplaceProgram("hetspel.qsx");
        } catch (const ProgramEnd& end) {
            status = end.exitStatus;
        }
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(capture.text, "HETSPEL.QSX is a DOS program; DOSBox is missing: apt-get install dosbox\n");
}

// A program started beside a window learns where it is (DOSBox opens over
// it), and the window takes the keyboard back when the program ends.
TEST_F(ProcessesTest, AProgramLearnsWhereTheWindowIsAndGivesTheKeyboardBack) {
    writeScript("WHERE", "echo \"[$TESSARIN_WINDOW]\"\n");
    setenv("TESSARIN_WINDOW", "stale", 1);
    RunCommand("where");
    host.place = host::WindowPlace{320, 60, 1280, 960};
    RunCommand("where");
    EXPECT_EQ(capture.text, "[]\n[320,60,1280,960]\n");
    EXPECT_EQ(host.focusTakenBack, 2);
    unsetenv("TESSARIN_WINDOW");
}

TEST_F(ProcessesTest, AVariableSetOnTheHostWinsOverTheDefault) {
    // The DOS environment is the host's as the runtime starts, with defaults.
    test::SavedVariable both("TESSARIN_TEST_BOTH", "host");
    test::SavedVariable onlyDefault("TESSARIN_TEST_DEFAULT", std::nullopt);
    test::SavedVariable neither("TESSARIN_TEST_NEITHER", std::nullopt);
    runtime->environment = platform::DosEnvironment(
        host::hostEnvironment(), {{"TESSARIN_TEST_BOTH", "default"}, {"TESSARIN_TEST_DEFAULT", "A220 I5 D1 T3"}});
    // What the host sets later is not the PC's.
    setenv("TESSARIN_TEST_NEITHER", "later", 1);
    EXPECT_EQ(ReadEnvironment("TESSARIN_TEST_BOTH"), "host");
    EXPECT_EQ(ReadEnvironment("TESSARIN_TEST_DEFAULT"), "A220 I5 D1 T3");
    EXPECT_EQ(ReadEnvironment("TESSARIN_TEST_NEITHER"), "");
}

// A host like the headless one: the speaker player writes into a file.
class CapturingHost : public test::FakeHost {
public:
    std::string speakerCaptureFile() override { return captureFile; }
    std::string captureFile;
};

class SpeakerCaptureTest : public ::testing::Test {
protected:
    SpeakerCaptureTest() : drive_(test::makeTempFolder("drive")), captures_(test::makeTempFolder("capture")) {
        host.captureFile = (captures_ / "speaker.wav").string();
        host.attach(machine);
        platform::RuntimeOptions options;
        options.bundledInterpreter = kInterpreter;
        options.programs = std::make_shared<platform::HostProcesses>(std::make_unique<platform::DosBoxRunner>());
        runtime = std::make_unique<platform::Runtime>(machine, host, options);
        runtime->drives->mapDrive('C', drive_);
        platform::installRuntime(runtime.get());
    }
        ~SpeakerCaptureTest() override {
        platform::installRuntime(nullptr);
        std::error_code ignored;
        fs::remove_all(drive_, ignored);
        fs::remove_all(captures_, ignored);
    }

    machine::Machine machine;
    CapturingHost host;
    std::unique_ptr<platform::Runtime> runtime;
    fs::path drive_;
    fs::path captures_;
};

TEST_F(SpeakerCaptureTest, ThePlayersSoundIsMixedInAndTheMachineTimeCoversIt) {
    fs::create_directories(drive_ / "TESSARIN");
    fs::copy_file(kSpeakerPlayer, drive_ / "TESSARIN" / "pc");
    std::ofstream(drive_ / "TESSARIN" / "dat1.cfg", std::ios::binary)
        << host::encodeWave({1, 11025, 8}, std::string(11025, '\xc0'));

    RunCommand("C:\\TESSARIN\\pc C:\\TESSARIN\\dat1.cfg /s:60");

    ASSERT_EQ(host.audioStarts.size(), 1u);
    EXPECT_EQ(host.audio.size(), 2u * 44100);
    EXPECT_NEAR(host.audio[1000], 64 * 256 * 0.6, 1);
    EXPECT_GE(machine.now(), host.audioStarts[0] + machine::kNanosecondsPerSecond);
    EXPECT_FALSE(fs::exists(host.captureFile));
}

}  // namespace
