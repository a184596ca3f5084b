// stored-game-maker as a process: a DOS program image becomes a stored game
// only when the game runner's line copy gives it back unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

const std::string kMaker = TESSARIN_BUILD_DIR "/tools/stored_game_maker/stored-game-maker";

TEST(StoredGameMaker, OnlyAnImageOfCrLfLinesIsStored) {
    const fs::path folder = test::makeTempFolder("stored-game");
    struct Case {
        const char* what;
        std::string image;
        const char* refusal;  // the end of the error line, or nullptr when stored
    };
    // Offsets in the refusals count from the start of the image, so in "ab\rc\r\n" the lone
    // carriage return is at 2h, and "\r\nab" fails at 4h, just past its last byte. The first image
    // is given its length, 9, because it holds a zero byte that would otherwise end the string
    // early.
    const Case cases[] = {
        {"CR LF lines", std::string("\xB4\x09\r\nab\x00\r\n", 9), nullptr},
        {"no bytes at all", "", nullptr},
        {"a lone CR", "ab\rc\r\n", "at offset 2h, a carriage return (0Dh) without a line feed after it"},
        {"CR CR LF", "\r\r\n", "at offset 0h, a carriage return (0Dh) without a line feed after it"},
        {"a lone LF", "\nab\r\n", "at offset 0h, a line feed (0Ah) without a carriage return before it"},
        {"no final line end", "\r\nab", "at offset 4h, the end: the last two bytes must be 0Dh 0Ah"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFileContent(folder / "image.com", c.image);
        // An accepted case leaves its output behind, so without this the next refused case would
        // find that file and fail its check.
        fs::remove(folder / "spel1.qsx");
        test::ToolRun result = test::runTool(
            {kMaker, (folder / "image.com").string(), "Tessarin 2000 stored game", (folder / "spel1.qsx").string()});
        if (c.refusal) {
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_TRUE(result.errors.ends_with(std::string(c.refusal) + "\n")) << result.errors;
            EXPECT_FALSE(fs::exists(folder / "spel1.qsx"));
        } else {
            EXPECT_EQ(result.exitStatus, 0) << result.errors;
            // The header gains a CR LF and the image follows byte for byte; the empty image leaves
            // just the header line, 27 bytes.
            EXPECT_EQ(test::fileContent(folder / "spel1.qsx"), "Tessarin 2000 stored game\r\n" + c.image);
        }
    }
    // The image still holds the last case's refused bytes, so the exact message also shows that
    // the header is the complaint reported.
    test::ToolRun twoLines = test::runTool({kMaker, (folder / "image.com").string(), "two\r\nlines", "out"});
    EXPECT_EQ(twoLines.exitStatus, 1);
    EXPECT_EQ(twoLines.errors, "stored-game-maker: the header must be one line\n");
    fs::remove_all(folder);
}

}  // namespace
