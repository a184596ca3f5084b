/*
 * Writes by length through stdio's buffer, so zero bytes pass too.
 */
#include "command_output.h"

#include <cstdio>

namespace command {

void writeOutput(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void flushOutput() { std::fflush(stdout); }

}  // namespace command
