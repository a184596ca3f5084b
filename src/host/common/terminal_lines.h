#pragma once
// Every line the program writes on its terminal (standard error) goes
// through here: "tessarin: " and the text, one line, flushed at once. Below
// the shell a failure that ends a run is a HostFailure
// (host/common/result.h); whoever ends the run writes its what() here. The
// shell's own failures are FatalFailure (platform/failure.h), whose report
// ends in a line from here too.
#include <string>
#include <string_view>

#include "host/common/result.h"

namespace host {

// Writes "tessarin: `text`" and a line end. Needs no memory of its own, so
// that it can report running out of it.
void writeTerminalLine(std::string_view text) noexcept;
// Writes `text` and a line end as it is: the hint that follows a line of
// writeTerminalLine ("Try 'tessarin --help'.").
void writeTerminalHint(std::string_view text) noexcept;

// From now on every line (and hint) written is also kept, for a start that
// fails where nobody reads standard error; keptTerminalLines gives them, one
// a line.
void keepTerminalLines();
std::string keptTerminalLines();

// A host path as a shell command line takes it, for a command a terminal
// line suggests: as it is when it holds only characters no shell treats
// specially, else in single quotes.
std::string shellWord(const std::string& text);

}  // namespace host
