#pragma once
// A command line taken apart DOS-style: blanks (spaces and tabs) separate
// words, double quotes group blanks into a word and are removed, `""` is an
// empty word. Nothing else is special, so no character starts a second
// command.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct Word {
    std::string text;
    std::size_t end = 0;  // offset in the line just after the word
};

std::vector<Word> splitWords(std::string_view line);

}  // namespace dos
