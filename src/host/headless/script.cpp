/*
 * Script text becomes a flat list of actions for a host to perform. readScriptFile fetches the
 * text under a size bound, and parseScript cuts it into lines, strips comments and blanks, and
 * gives each remaining line to a LineParser. The parsers append to one shared script, a command
 * yielding one action or several, and the clock setting is kept apart from the list. A bad line
 * comes back as a message, which parseScript throws as a HostFailure with the line number, so the
 * first error ends the parse.
 */
#include "host/headless/script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "dos/cp437.h"
#include "host/common/script_words.h"
#include "host/common/terminal_lines.h"

namespace host {

namespace {

using Kind = ScriptAction::Kind;

// Long enough for any run a test could want, short enough that a sum of
// many waits stays far from the end of the clock.
constexpr double kLongestWaitSeconds = 1e6;
// A tenth of a second, used both while a click holds the button and after it lets go.
constexpr machine::Nanoseconds kClickHold = machine::kNanosecondsPerSecond / 10;

// The carriage return counts as blank so that lines ending in CR LF parse like the others.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Only A to Z change, whatever the locale; bytes of longer UTF-8 characters pass through.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string decoded;
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow. A continuation byte (10xxxxxx) in this place
        // matches no pattern and gives -1.
        int extra = lead < 0x80 ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        // The character needs `extra` + 1 bytes. A lone C3 at the end has 1 byte left and 1 extra,
        // so it is refused before the loop reads past the text.
        if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) return std::nullopt;
        char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
            c = (c << 6) | (next & 0x3F);
        }
        // The smallest value that needs each length, indexed by `extra`. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        constexpr std::array<char32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        decoded.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return decoded;
}

// One line's words, split at blanks.
std::vector<std::string_view> splitWords(std::string_view text) {
    // The words are views into `text`, which must outlive them. Runs of blanks give no empty
    // words.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The whole word must be the number: "12px" stops early and is refused, as is a value too large
// for int. A minus sign is accepted, a plus sign is not.
std::optional<int> parseInteger(std::string_view word) {
    int value = 0;
    auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (status != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<double> parseSeconds(std::string_view word) {
    double value = 0;
    // The fixed format takes no exponent, so "1e3" stops at the "e" and is refused.
    auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
    if (status != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    // from_chars also reads "inf" and "nan", which the finite test turns away.
    if (!std::isfinite(value) || value < 0 || value > kLongestWaitSeconds) return std::nullopt;
    return value;
}

// Made anew for each line, while the script and settings it refers to last for the whole parse.
// Actions already added stay in the script when a later check fails.
class LineParser {
public:
    LineParser(int line, Script& script, ScriptSettings& settings) : line_(line), script_(script), settings_(settings) {}

    // Returns an error message without the line prefix, empty when good.
    std::string parse(std::string_view text) {
        // The line must be trimmed and not empty: words[0] is taken without a check, and the
        // "type" branch counts on the command starting at offset 0.
        std::vector<std::string_view> words = splitWords(text);
        std::string_view command = words[0];
        std::vector<std::string_view> arguments(words.begin() + 1, words.end());

        if (command == "clock") {
            std::optional<double> seconds;
            if (arguments.size() == 1) seconds = parseTimeOfDay(arguments[0]);
            if (!seconds) return "clock takes HH:MM:SS";
            // Each other command that succeeds adds at least one action, so an empty script means
            // that none came before.
            if (!script_.empty() || settings_.clockStartSeconds) return "clock comes once, before every other command";
            settings_.clockStartSeconds = *seconds;
        } else if (command == "wait") {
            std::optional<double> seconds;
            if (arguments.size() == 1) seconds = parseSeconds(arguments[0]);
            if (!seconds) return "wait takes a number of seconds from 0 to 1000000";
            addWait(machine::secondsToNanoseconds(*seconds));
        } else if (command == "move" || command == "click") {
            std::optional<int> x, y;
            if (arguments.size() == 2) {
                x = parseInteger(arguments[0]);
                y = parseInteger(arguments[1]);
            }
            if (!x || !y) return std::string(command) + " takes X Y (whole numbers)";
            // The reference is used up before the next add, since growing the script may move its
            // actions.
            ScriptAction& move = add(Kind::Move);
            move.x = *x;
            move.y = *y;
            // "click 5 10" becomes five actions: move, button down, wait, button up, wait. The
            // last wait keeps a following click from running into this one.
            if (command == "click") {
                add(Kind::LeftDown);
                addWait(kClickHold);
                add(Kind::LeftUp);
                addWait(kClickHold);
            }
        } else if (auto simple = simpleCommand(command)) {
            if (!arguments.empty()) return std::string(command) + " takes nothing after it";
            add(*simple);
        } else if (command == "key") {
            if (arguments.size() != 1) return "key takes one key name";
            return addKey(arguments[0]);
        } else if (command == "type") {
            // The text is everything after the one blank that follows the
            // command (the line starts with the command).
            if (text.size() <= command.size() + 1) return "type takes the text to type";
            // Taken from the line rather than from the words, so inner blanks survive: with two
            // blanks after "type", the second is typed. Trailing blanks and anything from a '#' on
            // were already cut by parseScript.
            return addText(text.substr(command.size() + 1));
        } else if (command == "screenshot") {
            // Words are split at blanks, so a file name cannot contain one.
            bool withPointer = arguments.size() == 2 && arguments[1] == "--pointer";
            if (arguments.empty() || arguments.size() > 2 || (arguments.size() == 2 && !withPointer))
                return "screenshot takes FILE.png [--pointer]";
            ScriptAction& shot = add(Kind::Screenshot);
            shot.file = std::string(arguments[0]);
            shot.pointer = withPointer ? PointerInScreenshot::AsShown : PointerInScreenshot::Hidden;
        } else {
            return "unknown command '" + std::string(command) + "'";
        }
        return {};
    }

private:
    static std::optional<Kind> simpleCommand(std::string_view command) {
        if (command == "down") return Kind::LeftDown;
        if (command == "up") return Kind::LeftUp;
        if (command == "right-down") return Kind::RightDown;
        if (command == "right-up") return Kind::RightUp;
        if (command == "quit") return Kind::Quit;
        return std::nullopt;
    }

    // Every action carries its line number so that a message during the run can name it; the
    // headless host does so when a key is lost.
    ScriptAction& add(Kind kind) {
        ScriptAction& action = script_.emplace_back();
        action.kind = kind;
        action.line = line_;
        return action;
    }

    void addWait(machine::Nanoseconds delay) { add(Kind::Wait).delay = delay; }

    std::string addKey(std::string_view name) {
        std::optional<std::u32string> characters = decodeUtf8(name);
        // A single character is tried first and keeps its case, so "key A" types a capital; only
        // longer names are compared in lower case. Invalid UTF-8 falls through and ends as an
        // unknown key.
        if (characters && characters->size() == 1) {
            int code = dos::unicodeToCp437((*characters)[0]);
            // Zero is refused along with negative results, so the cast to a byte below starts from
            // a positive code.
            if (code <= 0) return "the key '" + std::string(name) + "' has no code page 437 character";
            add(Kind::Key).key = machine::Key{static_cast<std::uint8_t>(code), 0};
            return {};
        }
        std::string lower = lowerCase(name);
        if (lower == "ctrl-break") {
            add(Kind::CtrlBreak);
            return {};
        }
        if (std::optional<machine::Key> key = namedKey(lower)) {
            add(Kind::Key).key = *key;
            return {};
        }
        return "unknown key '" + std::string(name) + "'";
    }

    std::string addText(std::string_view text) {
        std::optional<std::u32string> characters = decodeUtf8(text);
        if (!characters) return "the text is not valid UTF-8";
        // All characters are checked before the first key is added, so refused text leaves no keys
        // behind.
        for (char32_t c : *characters) {
            int code = dos::unicodeToCp437(c);
            if (code <= 0) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
                return std::string("the text has a character with no code page 437 form (") + hex + ")";
            }
        }
        // One key action for each character and no waits between them; the headless host holds a
        // key back while the keyboard buffer is full.
        for (char32_t c : *characters)
            add(Kind::Key).key = machine::Key{static_cast<std::uint8_t>(dos::unicodeToCp437(c)), 0};
        return {};
    }

    int line_;
    Script& script_;
    ScriptSettings& settings_;
};

}  // namespace

Script parseScript(std::string_view text, ScriptSettings* settings) {
    ScriptSettings ignored;
    ScriptSettings& kept = settings ? *settings : ignored;
    // Cleared first, so that a clock left from an earlier parse is not taken for a second "clock"
    // line.
    kept = {};
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first command and make it unknown.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

    Script script;
    int lineNumber = 0;
    std::size_t start = 0;
    // With "a\nb" the second line ends at 3, `start` becomes 4 and the loop stops. A final line
    // end leaves one empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        // The comment goes before the blanks are trimmed, so those ahead of the '#' go too.
        // Without a '#', find gives npos and the line stays whole. There is no escape for '#', not
        // even in typed text.
        line = line.substr(0, line.find('#'));
        while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        if (line.empty()) continue;

        std::string message = LineParser(lineNumber, script, kept).parse(line);
        if (!message.empty()) throw HostFailure("script line " + std::to_string(lineNumber) + ": " + message);
    }
    return script;
}

namespace {

// Reads `in` to its end, or to one byte past the bound; a HostFailure when
// it could not be read or holds too much.
std::string readBounded(std::istream& in, const std::string& name) {
    std::string text;
    char buffer[64 * 1024];
    // The last, partly filled read fails but still has a count, so gcount decides whether its
    // bytes are kept.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each piece, so an endless pipe is stopped at most one buffer past the
        // bound.
        if (text.size() > kLargestScriptBytes)
            throw HostFailure("the script " + name + " holds more than " +
                              std::to_string(kLargestScriptBytes / (1024 * 1024)) + " MiB, the most a script may hold");
    }
    // Reaching the end sets only the eof and fail bits; bad() means a real read error.
    if (in.bad()) throw HostFailure("cannot read the script " + name);
    return text;
}

}  // namespace

std::string readScriptFile(const std::string& path) {
    if (path == "-") return readBounded(std::cin, "on standard input");
    std::error_code status;
    // The form with an error code does not throw, so a missing path gets the script's own message.
    // Checking the kind before opening keeps out folders and devices, while a named pipe is let
    // through.
    const std::filesystem::file_status kind = std::filesystem::status(path, status);
    if (!std::filesystem::is_regular_file(kind) && !std::filesystem::is_fifo(kind))
        throw HostFailure(std::filesystem::exists(kind) ? "the script " + path + " is not a file or a pipe"
                                                        : "cannot read the script " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostFailure("cannot read the script " + path);
    return readBounded(in, path);
}

}  // namespace host
