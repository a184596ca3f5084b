#pragma once
// Where everything the interpreter and the programs it runs in itself say
// goes: standard output in tessarin-command, the command's captured output
// where the interpreter runs inside the shell's own program (the page
// build defines these there).
#include <string_view>

namespace command {

void writeOutput(std::string_view text);
// What was written is where it goes before a program is started.
void flushOutput();

}  // namespace command
