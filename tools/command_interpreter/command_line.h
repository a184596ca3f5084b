#pragma once
// The command the interpreter is given after /C. A single argument is a
// line as typed and is split DOS-style. Several arguments were split by
// whoever started the interpreter: each is one word just as it stands, its
// blanks and quotes kept, so no regrouping can move text from one word to
// another.
#include <optional>
#include <string>
#include <vector>

#include "dos/split_words.h"

namespace command {

struct Command {
    std::string line;              // the words as written, for built-ins that take the text (echo)
    std::vector<dos::Word> words;  // each word's end is an offset in `line`
};

// The command of a line as typed.
Command commandOfLine(const std::string& line);

// The command of the interpreter's arguments after its own name: "/C" (or
// "/c", its own text going on as the first piece: "/Cecho") and what
// follows. Nothing when the first argument is not /C.
std::optional<Command> commandOfArguments(const std::vector<std::string>& arguments);

}  // namespace command
