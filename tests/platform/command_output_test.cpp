// What the shell keeps of a command's output: the last line that holds
// more than blanks (the failed command's report) and all such lines joined
// (the failed copy's message), however the output was cut into pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_report.h"

namespace {

TEST(CommandOutputTest, TheLastLineAndTheJoinedLines) {
    struct Case {
        std::vector<std::string> pieces;
        std::string lastLine;
        std::string joined;
    };
    const std::string longLine(2000, 'x');
    const Case cases[] = {
        {{}, "", ""},
        {{"one\r\n", "  two  \r\n", "\n \t\n"}, "  two  ", "one; two"},
        {{"no line end"}, "no line end", "no line end"},
        {{"fir", "st\nsec", "ond"}, "second", "first; second"},
        // A long line is kept to 1024 characters, and joined to 512.
        {{longLine + "\n"}, std::string(1024, 'x'), std::string(512, 'x')},
        // Past 512 characters no more lines are joined.
        {{longLine + "\nlast\n"}, "last", std::string(512, 'x')},
    };
    for (const Case& c : cases) {
        platform::CommandOutput output;
        for (const std::string& piece : c.pieces) output.take(piece);
        EXPECT_EQ(output.lastLine(), c.lastLine) << testing::PrintToString(c.pieces);
        EXPECT_EQ(output.joinedLines(), c.joined) << testing::PrintToString(c.pieces);
    }
}

}  // namespace
