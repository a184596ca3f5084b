/*
 * Writes lines to standard error and, once keeping is switched on, first appends the same text to
 * one string shared by the process. The kept copy lacks the "tessarin: " prefix. A separate helper
 * quotes text for a shell.
 */
#include "host/common/terminal_lines.h"

#include <cstdio>

namespace host {

namespace {

bool keeping = false;
std::string kept;

void keep(std::string_view text) noexcept {
    if (!keeping) return;
    try {
        kept.append(text).push_back('\n');
    } catch (...) {
        keeping = false;  // out of memory: the terminal has them still
    }
}

}  // namespace

void keepTerminalLines() { keeping = true; }

std::string keptTerminalLines() { return kept; }

void writeTerminalLine(std::string_view text) noexcept {
    keep(text);
    std::fputs("tessarin: ", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void writeTerminalHint(std::string_view text) noexcept {
    keep(text);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string shellWord(const std::string& text) {
    if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                "-_./+,:@%") == std::string::npos)
        return text;
    std::string quoted = "'";
    // Single quotes allow no escape inside them, so a quote closes them, adds \' and reopens them:
    // it's becomes 'it'\''s'. Empty text becomes ''.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace host
