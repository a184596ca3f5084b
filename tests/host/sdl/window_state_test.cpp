// The window's state file: written whole through a temporary file, read
// back only when every field is there and good.
#include "host/sdl/window_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class WindowStateTest : public ::testing::Test {
protected:
    WindowStateTest() : folder_(test::makeTempFolder("window-state")) {}
    ~WindowStateTest() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// The test itself creates neither `state` nor `tessarin`, so the write has to make the missing
// folders. The negative position checks that a sign survives the text form.
TEST_F(WindowStateTest, WrittenWholeAndReadBack) {
    const fs::path file = folder_ / "state" / "tessarin" / "window.ini";
    const host::WindowState state{"x11 :0", 2, -5, 40, true};
    ASSERT_EQ(host::writeWindowState(file, state), "");
    EXPECT_EQ(host::readWindowState(file), state);
    // Only the file is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}), 1);

    // Without write permission on the folder no temporary file can be created in it, so the write
    // must return a message and leave the earlier file as it was.
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Root passes permission checks regardless of the mode bits, so the failing write is tried
    // only where the folder really refuses writing.
    if (access(file.parent_path().c_str(), W_OK) != 0) {
        EXPECT_NE(host::writeWindowState(file, {"x11 :0", 1, 0, 0, false}), "");
        EXPECT_EQ(host::readWindowState(file), state) << "the old state stays";
    }
    // The folder must be writable again before the destructor runs, or remove_all could not delete
    // the file in it.
    fs::permissions(file.parent_path(), fs::perms::owner_all);
}

// In order: an empty file, no `fullscreen`, a scale of 0, a number with a trailing letter, a word
// other than yes or no, and no `display`.
TEST_F(WindowStateTest, AFileThatIsNotAWholeStateIsNone) {
    for (const char* text :
         {"", "display=x11 :0\nscale=2\nx=1\ny=2\n", "display=x11 :0\nscale=0\nx=1\ny=2\nfullscreen=no\n",
          "display=x11 :0\nscale=2\nx=1\ny=2a\nfullscreen=no\n",
          "display=x11 :0\nscale=2\nx=1\ny=2\nfullscreen=maybe\n", "scale=2\nx=1\ny=2\nfullscreen=no\n"}) {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before it is read; opening it again truncates the previous case.
        std::ofstream(folder_ / "window.ini", std::ios::binary) << text;
        EXPECT_EQ(host::readWindowState(folder_ / "window.ini"), std::nullopt) << text;
    }
    EXPECT_EQ(host::readWindowState(folder_ / "missing.ini"), std::nullopt);
}

TEST(WindowStateFile, FollowsXdgStateHome) {
    // Stands in for getenv, with null for an unset variable, so the process environment is not
    // touched. The map outlives the call, which keeps the returned c_str() pointers valid.
    auto from = [](std::map<std::string, std::string> variables) {
        return host::windowStateFile([&](const char* name) -> const char* {
            auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        });
    };
    EXPECT_EQ(from({{"HOME", "/home/a"}}), "/home/a/.local/state/tessarin/window.ini");
    EXPECT_EQ(from({{"HOME", "/home/a"}, {"XDG_STATE_HOME", "/s"}}), "/s/tessarin/window.ini");
    EXPECT_EQ(from({}), "");
}

}  // namespace
