// The window's state file: written whole through a temporary file, read
// back only when every field is there and good, and only from a plain file
// of the size a state has.
#include "host/sdl/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a temporary folder of its own, removed with all it holds once the test ends, so
// the files one test writes can't reach another.
class WindowStateTest : public ::testing::Test {
protected:
    WindowStateTest() : folder_(test::makeTempFolder("window-state")) {}
    ~WindowStateTest() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// For the cases where the reader must stay silent: an empty problem is expected whether a state
// comes back or none does. Files it refuses with a message are read directly instead.
std::optional<host::WindowState> readState(const fs::path& file) {
    std::string problem;
    std::optional<host::WindowState> state = host::readWindowState(file, problem);
    EXPECT_EQ(problem, "") << file;
    return state;
}

TEST_F(WindowStateTest, WrittenWholeAndReadBack) {
    // The test makes neither state nor tessarin, so the write has to create both folders.
    const fs::path file = folder_ / "state" / "tessarin" / "window.ini";
    const host::WindowState state{"x11 :0", 2, -5, 40, true};
    ASSERT_EQ(host::writeWindowState(file, state), "");
    EXPECT_EQ(readState(file), state);
    // Only the file is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}), 1);

    // Without write permission on the folder no new file can be made in it, so the write must
    // report a failure. Root isn't held by permissions, hence the access check before anything is
    // expected.
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (access(file.parent_path().c_str(), W_OK) != 0) {
        EXPECT_NE(host::writeWindowState(file, {"x11 :0", 1, 0, 0, false}), "");
        EXPECT_EQ(readState(file), state) << "the old state stays";
    }
    // Given back before the fixture ends, as an ordinary user can't delete window.ini from a
    // folder closed to writing.
    fs::permissions(file.parent_path(), fs::perms::owner_all);
}

TEST_F(WindowStateTest, AFileThatIsNotAWholeStateIsNone) {
    // Each text has one flaw: nothing at all, no fullscreen line, a scale of 0, a letter after a
    // number, an unknown word for fullscreen, no display line.
    for (const char* text :
         {"", "display=x11 :0\nscale=2\nx=1\ny=2\n", "display=x11 :0\nscale=0\nx=1\ny=2\nfullscreen=no\n",
          "display=x11 :0\nscale=2\nx=1\ny=2a\nfullscreen=no\n",
          "display=x11 :0\nscale=2\nx=1\ny=2\nfullscreen=maybe\n", "scale=2\nx=1\ny=2\nfullscreen=no\n"}) {
        // The stream is a temporary, closed at the end of the statement, so the text is on file
        // before it is read. Opening truncates, so nothing of the previous case remains.
        std::ofstream(folder_ / "window.ini", std::ios::binary) << text;
        EXPECT_EQ(readState(folder_ / "window.ini"), std::nullopt) << text;
    }
    EXPECT_EQ(readState(folder_ / "missing.ini"), std::nullopt);
}

// A FIFO would hold the start until a writer came, /dev/zero would fill
// the memory: neither is read, and the window says why.
TEST_F(WindowStateTest, OnlyAPlainFileOfAStatesSizeIsRead) {
    // These 45 bytes hold every field. With 5000 more and a line end, large.ini has 5046 bytes and
    // is refused for its size, not for a missing field.
    const std::string whole = "display=x11 :0\nscale=2\nx=1\ny=2\nfullscreen=no\n";
    const fs::path fifo = folder_ / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(folder_ / "large.ini", std::ios::binary) << whole << std::string(5000, '#') << "\n";
    const struct {
        fs::path file;
        std::string problem;
    } cases[] = {
        {fifo, "is not a plain file"},
        {"/dev/zero", "is not a plain file"},
        {folder_, "is not a plain file"},
        {folder_ / "large.ini", "holds more than 4096 bytes, the most a window's state may hold"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file);
        std::string problem;
        EXPECT_EQ(host::readWindowState(each.file, problem), std::nullopt);
        // rfind from position 0 matches only at the start, so the message must begin with this
        // text and may go on after it.
        EXPECT_EQ(problem.rfind("the window's state " + each.file.string() + " " + each.problem, 0), 0u) << problem;
    }
}

TEST(WindowStateFile, FollowsXdgStateHome) {
    auto from = [](std::map<std::string, std::string> variables) {
        // The pointers handed out point into the map, which lives until the call returns. A
        // variable not in the map gives null, as getenv does.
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
