#pragma once
// A command line taken apart DOS-style: blanks separate words, double quotes
// group blanks into a word and are removed. Nothing else is special.
#include <cstddef>
#include <string>
#include <vector>

namespace command {

struct Word {
    std::string text;
    std::size_t end = 0;  // offset in the line just after the word
};

std::vector<Word> splitWords(const std::string& line);

}  // namespace command
