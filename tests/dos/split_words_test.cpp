// DOS word splitting, as the command interpreter and pc1/pc2 use it.
#include "dos/split_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const std::vector<dos::Word>& words) {
    std::vector<std::string> result;
    for (const dos::Word& word : words) result.push_back(word.text);
    return result;
}

TEST(SplitWords, BlanksSeparateAndQuotesGroup) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {" \t  ", {}},
        {"copy a b", {"copy", "a", "b"}},
        {"  lead\tand   trail  ", {"lead", "and", "trail"}},
        {R"(show "two words")", {"show", "two words"}},
        {R"(x"y z"w)", {"xy zw"}},
        {R"(c""d)", {"cd"}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"(")", {""}},
        {R"("tab	kept")", {"tab\tkept"}},
        // An unclosed quote runs to the end of the line.
        {R"(touch "my file)", {"touch", "my file"}},
        // Nothing else is special: no second command, no redirection.
        {"a;b && c | d > e $(f) `g`", {"a;b", "&&", "c", "|", "d", ">", "e", "$(f)", "`g`"}},
        {R"(C:\TESSARIN\pc C:\TESSARIN\dat2.cfg /s:80)", {R"(C:\TESSARIN\pc)", R"(C:\TESSARIN\dat2.cfg)", "/s:80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(texts(dos::splitWords(c.line)), c.words);
    }
}

TEST(SplitWords, EachWordKnowsWhereItEnds) {
    // echo writes the rest of the line as written, from the end of its name.
    const std::string line = R"(echo  "a  b"c  d)";
    std::vector<dos::Word> words = dos::splitWords(line);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].end, 4u);
    EXPECT_EQ(words[1].end, 13u);  // after the c that follows the closing quote
    EXPECT_EQ(words[2].end, line.size());
    EXPECT_EQ(line.substr(words[0].end), R"(  "a  b"c  d)");
}

}  // namespace
