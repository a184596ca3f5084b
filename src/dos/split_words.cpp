/*
 * Scans the line once, with one index shared by the blank-skipping and the word-reading loop.
 */
#include "dos/split_words.h"

namespace dos {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<Word> splitWords(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        Word word;
        bool quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            // A quote only toggles the state: a"b c"d is the one word ab cd, and an unclosed quote
            // runs to the line's end.
            if (line[i] == '"') quoted = !quoted;
            else word.text += line[i];
            ++i;
        }
        word.end = i;
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace dos
