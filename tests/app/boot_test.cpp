// The program's entry when the shell ends, normally or through something
// that nothing below caught: one line on standard error, the host's last
// work done, and the exit status.
#include "app/native_boot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Boots with five small shell functions, one that returns and four that throw, and compares the
// exit status and captured standard error with a table. boot() builds the argument list, passes
// the shell function on as a plain pointer and hands back both results. The cases share one
// folder, so the old screenshot is removed before each run and its presence afterwards proves that
// this run wrote it.
int endsNormally() { return 0; }
int runsOutOfMemory() { throw std::bad_alloc(); }
int failsOnTheHost() { throw std::runtime_error("cannot read the frame"); }
// There is no return statement, so RaiseFailure has to leave by throwing.
int failsOutsideTheDispatcher() { RaiseFailure(Failure::DiskFull); }
int throwsSomethingOdd() { throw 42; }

class BootTest : public ::testing::Test {
protected:
    // The drive folder must exist before the boot, as --drive refuses a missing one.
    BootTest() : folder_(test::makeTempFolder("boot")) { fs::create_directory(folder_ / "drive"); }
    ~BootTest() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        fs::remove_all(folder_, ignored);
    }

    int boot(int (*runShell)(), std::string& standardError) {
        std::vector<std::string> args = {"tessarin", "--headless", "--drive", "C=" + (folder_ / "drive").string(),
                                         "--final-screenshot", screenshot().string()};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must not grow or change from here
        // on.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        app::NativeBoot steps;
        int status = BootMachine(static_cast<int>(args.size()), argv.data(), runShell, steps);
        // Ends the capture, so the assertions' own output is not swallowed.
        standardError = testing::internal::GetCapturedStderr();
        return status;
    }
    fs::path screenshot() const { return folder_ / "end.png"; }

    fs::path folder_;
};

TEST_F(BootTest, EveryEndClosesDownTheHostWithOneLineAtMost) {
    struct Case {
        const char* name;
        int (*runShell)();
        int status;
        const char* standardError;
    };
    const std::vector<Case> cases = {
        {"normal end", endsNormally, 0, ""},
        {"out of memory", runsOutOfMemory, 1, "tessarin: Out of memory\n"},
        {"host failure", failsOnTheHost, 1, "tessarin: cannot read the frame\n"},
        {"shell failure outside the dispatcher", failsOutsideTheDispatcher, 1, "tessarin: Disk full\n"},
        {"not an exception", throwsSomethingOdd, 1, "tessarin: an unknown failure ended the program\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(screenshot());
        std::string standardError;
        EXPECT_EQ(boot(c.runShell, standardError), c.status);
        EXPECT_EQ(standardError, c.standardError);
        // The headless host's last work: the final screenshot.
        EXPECT_TRUE(fs::exists(screenshot()));
    }
}

}  // namespace
