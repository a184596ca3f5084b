// The window kept from one run to the next, through the real binary on a
// private X server: a SIGTERM writes its state, the next start opens it
// there; --scale on the command line wins, a place that no display shows
// is not used, and a state file that is no plain file is not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_drive.h"
#include "support/run_shell.h"
#include "support/shell_starter.h"
#include "support/temp_folder.h"
#include "support/xvfb_display.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ScriptedWindowState : public ::testing::Test {
protected:
    ScriptedWindowState() : work(test::makeTempFolder("window-state")) { test::FixtureDrive().writeTo(work / "drive"); }
    ~ScriptedWindowState() override { fs::remove_all(work); }

    fs::path stateFile() const { return work / "state" / "tessarin" / "window.ini"; }
    void keep(const std::string& text) {
        fs::create_directories(stateFile().parent_path());
        std::ofstream(stateFile(), std::ios::binary) << text;
    }

    // Starts the program in a window, waits until the window is up, ends it
    // with SIGTERM (sent `terms` times back to back) and returns its exit status.
    int runUntilTerm(const std::vector<std::string>& extra, int terms = 1) {
        std::vector<std::string> arguments = {TESSARIN_BUILD_DIR "/tessarin", "--verbose", "--drive",
                                              "C=" + (work / "drive").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string line = *entry;
            if (!line.starts_with("XDG_STATE_HOME=") && !line.starts_with("LSAN_OPTIONS=")) environment.push_back(line);
        }
        environment.push_back("XDG_STATE_HOME=" + (work / "state").string());
        environment.push_back("SDL_AUDIODRIVER=dummy");
        // The display libraries keep an allocation to the end.
        environment.push_back("LSAN_OPTIONS=detect_leaks=0");
        const fs::path errors = work / "stderr.txt";
        fs::remove(errors);
        const pid_t process = test::startProgram(arguments, environment, work, errors);
        // --verbose says how the picture is drawn once the window is open.
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        while (test::readWholeFile(errors).find("the picture goes through") == std::string::npos &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(20ms);
        for (int sent = 0; sent < terms; ++sent) kill(process, SIGTERM);
        return test::waitForProgram(process).status;
    }

    test::XvfbDisplay display{"1920x1080x24"};
    fs::path work;
};

TEST_F(ScriptedWindowState, TheWindowOpensWhereItWasLeft) {
    if (!display.available()) GTEST_SKIP() << "Xvfb cannot be started";
    const std::string here = "display=x11 " + display.name() + "\n";
    struct Case {
        const char* name;
        std::string kept;  // empty: nothing kept
        std::vector<std::string> options;
        std::string left;  // the state written at the end
    };
    const Case cases[] = {
        {"nothing kept: centred, the largest scale", "", {}, here + "scale=2\nx=320\ny=60\nfullscreen=no\n"},
        // (in another order, so that the state left is seen to be written anew)
        {"kept", "fullscreen=no\nx=100\ny=50\nscale=1\n" + here, {}, here + "scale=1\nx=100\ny=50\nfullscreen=no\n"},
        {"the command line's scale wins",
         here + "scale=1\nx=100\ny=50\nfullscreen=no\n",
         {"--scale", "2"},
         here + "scale=2\nx=100\ny=50\nfullscreen=no\n"},
        {"a place off the display",
         here + "scale=1\nx=5000\ny=50\nfullscreen=no\n",
         {},
         here + "scale=2\nx=320\ny=60\nfullscreen=no\n"},
        {"another display's",
         "display=x11 :999\nscale=1\nx=100\ny=50\nfullscreen=no\n",
         {},
         here + "scale=2\nx=320\ny=60\nfullscreen=no\n"},
        {"fullscreen kept",
         "fullscreen=yes\nx=100\ny=50\nscale=1\n" + here,
         {},
         here + "scale=1\nx=100\ny=50\nfullscreen=yes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work / "state");
        if (!c.kept.empty()) keep(c.kept);
        EXPECT_EQ(runUntilTerm(c.options), 128 + SIGTERM) << test::readWholeFile(work / "stderr.txt");
        EXPECT_EQ(test::readWholeFile(stateFile()), c.left);
    }
}

// `timeout` and supervisors send SIGTERM to the process and then to its group:
// the repeat is the same request, and the orderly end still writes the state.
TEST_F(ScriptedWindowState, ASecondTermRightAfterTheFirstStillWritesTheState) {
    if (!display.available()) GTEST_SKIP() << "Xvfb cannot be started";
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        fs::remove_all(work / "state");
        EXPECT_EQ(runUntilTerm({}, 2), 128 + SIGTERM) << test::readWholeFile(work / "stderr.txt");
        EXPECT_EQ(test::readWholeFile(stateFile()),
                  "display=x11 " + display.name() + "\nscale=2\nx=320\ny=60\nfullscreen=no\n");
    }
}

// A FIFO in the state file's place would hold the start before any window
// (it is given a writer that goes at once, should the program wait for one).
TEST_F(ScriptedWindowState, AStateFileThatIsNoPlainFileIsNotRead) {
    if (!display.available()) GTEST_SKIP() << "Xvfb cannot be started";
    fs::create_directories(stateFile().parent_path());
    ASSERT_EQ(mkfifo(stateFile().c_str(), 0600), 0);
    std::thread answer([file = stateFile()] {
        for (int tries = 0; tries < 3000 && fs::is_fifo(file); ++tries) {
            if (const int writer = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
                close(writer);
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    EXPECT_EQ(runUntilTerm({}), 128 + SIGTERM);
    answer.join();
    EXPECT_NE(test::readWholeFile(work / "stderr.txt")
                  .find("the window's state " + stateFile().string() + " is not a plain file"),
              std::string::npos)
        << test::readWholeFile(work / "stderr.txt");
    // The state of this run takes its place.
    EXPECT_EQ(test::readWholeFile(stateFile()), "display=x11 " + display.name() + "\nscale=2\nx=320\ny=60\nfullscreen=no\n");
}

}  // namespace
