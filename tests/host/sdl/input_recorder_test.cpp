// The input recorder writes a script that the script parser reads back as
// the same input at the same machine times.
#include "host/sdl/input_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/headless/script.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using host::ScriptAction;
using Kind = ScriptAction::Kind;
using machine::MouseButton;

// Feeds a host::InputRecorder timed input, then parses the file it wrote and compares actions and
// times. The recorder takes absolute machine times while a script holds waits between actions, so
// readBack adds the waits up again to get comparable times. The recorder lives in an inner block
// and is destroyed before the file is read.
constexpr machine::Nanoseconds kMs = 1'000'000;

class InputRecorderTest : public ::testing::Test {
protected:
    InputRecorderTest() : folder_(test::makeTempFolder("recorder")), file_(folder_ / "session.txt") {}
    ~InputRecorderTest() override { fs::remove_all(folder_); }

    // The script as read back: each action with the machine time it is due at.
    std::vector<std::pair<machine::Nanoseconds, ScriptAction>> readBack(host::ScriptSettings& settings) const {
        std::string error;
        auto script = host::parseScript(test::readWholeFile(file_), error, &settings);
        EXPECT_TRUE(script) << error;
        std::vector<std::pair<machine::Nanoseconds, ScriptAction>> timed;
        machine::Nanoseconds due = 0;
        // The check above does not stop the function, so a failed parse falls back to an empty
        // script here and the caller then sees a wrong count.
        for (const ScriptAction& action : script.value_or(host::Script{})) {
            // Waits only move the due time on and are not listed; actions with no wait between
            // them share one time.
            if (action.kind == Kind::Wait) due += action.delay;
            else timed.emplace_back(due, action);
        }
        return timed;
    }

    // Declared before file_ because members are initialised in this order and file_ is built from
    // it.
    fs::path folder_;
    fs::path file_;
};

TEST_F(InputRecorderTest, ASessionReadsBackAsTheSameInputAtTheSameTimes) {
    {
        host::InputRecorder recorder(file_, 10 * 3600 + 0.5);
        recorder.pointer(1500 * kMs, 100, 200);
        recorder.pointer(1600 * kMs, 100, 200);  // no change: not written
        recorder.button(1700 * kMs, MouseButton::Left, true);
        recorder.button(1700 * kMs, MouseButton::Right, false);  // already up: not written
        recorder.button(1812 * kMs + 345'678, MouseButton::Left, false);
        // '#' also starts a comment in a script, so this key has to be written in a form that
        // survives parsing.
        recorder.key(2000 * kMs, {'#', 0x04});
        recorder.key(2000 * kMs, {27, 0x01});
        recorder.key(2001 * kMs, {0, 0x3B});
        recorder.ctrlBreak(2500 * kMs);
        recorder.screenshot(2600 * kMs, "tessarin-1.png");
        recorder.end(4000 * kMs);
        recorder.key(5000 * kMs, {'x', 0});  // after the end: not written
    }
    host::ScriptSettings settings;
    const auto timed = readBack(settings);
    EXPECT_DOUBLE_EQ(settings.clockStartSeconds.value_or(0), 10 * 3600 + 0.5);

    // The release at 1812.345678 ms comes back as 1812.345: times are cut to whole microseconds,
    // not rounded. The keys after it are still due at exactly 2000 ms, so the lost 678 ns do not
    // shift later actions.
    const std::vector<std::pair<machine::Nanoseconds, Kind>> expected = {
        {1500 * kMs, Kind::Move},         {1700 * kMs, Kind::LeftDown}, {1812 * kMs + 345'000, Kind::LeftUp},
        {2000 * kMs, Kind::Key},          {2000 * kMs, Kind::Key},      {2001 * kMs, Kind::Key},
        {2500 * kMs, Kind::CtrlBreak},    {2600 * kMs, Kind::Screenshot}, {4000 * kMs, Kind::Quit},
    };
    // Stops here on a wrong count, as the indexing below relies on it, and prints the recorded
    // file.
    ASSERT_EQ(timed.size(), expected.size()) << test::readWholeFile(file_);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(timed[i].first, expected[i].first) << i;
        EXPECT_EQ(timed[i].second.kind, expected[i].second) << i;
    }
    EXPECT_EQ(timed[0].second.x, 100);
    EXPECT_EQ(timed[0].second.y, 200);
    EXPECT_EQ(timed[3].second.key.character, '#');
    EXPECT_EQ(timed[4].second.key.character, 27);
    EXPECT_EQ(timed[5].second.key.scanCode, 0x3B);
    EXPECT_EQ(timed[7].second.file, "tessarin-1.png");
}

TEST_F(InputRecorderTest, AFileThatCannotBeWrittenIsRefusedAtOnce) {
    // The parent folders do not exist and the constructor does not create them, so it throws
    // before any input is recorded.
    EXPECT_THROW(host::InputRecorder(folder_ / "no" / "such" / "folder.txt", 0), std::runtime_error);
}

}  // namespace
