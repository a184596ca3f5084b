/*
 * Builds a command from one typed line or from ready-split arguments, keeping each word's end in
 * step with the joined text.
 */
#include "command_line.h"

namespace command {

Command commandOfLine(const std::string& line) { return Command{line, dos::splitWords(line)}; }

std::optional<Command> commandOfArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    const std::string& first = arguments[0];
    if (first.size() < 2 || first[0] != '/' || (first[1] != 'C' && first[1] != 'c')) return std::nullopt;
    std::vector<std::string> pieces;
    if (first.size() > 2) pieces.push_back(first.substr(2));
    pieces.insert(pieces.end(), arguments.begin() + 1, arguments.end());
    if (pieces.size() == 1) return commandOfLine(pieces[0]);

    Command command;
    for (const std::string& piece : pieces) {
        // The words are checked too because a first piece may be empty: "" and "b" give the line "
        // b" with ends 0 and 2.
        if (!command.line.empty() || !command.words.empty()) command.line += ' ';
        command.line += piece;
        command.words.push_back({piece, command.line.size()});
    }
    return command;
}

}  // namespace command
