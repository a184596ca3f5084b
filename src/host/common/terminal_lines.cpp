#include "host/common/terminal_lines.h"

#include <cstdio>

namespace host {

void writeTerminalLine(std::string_view text) noexcept {
    std::fputs("tessarin: ", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace host
