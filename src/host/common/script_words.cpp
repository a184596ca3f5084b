/*
 * Converts keys and times of day between script words and values, in both directions. namedKey and
 * keyWord share one table of names and fall back to the char-HH and scan-HH forms for other codes.
 * The time functions work in seconds since midnight, parsing strictly and formatting with
 * wrap-around at 24 hours.
 */
#include "host/common/script_words.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace host {

namespace {

struct NamedKey {
    std::string_view name;
    machine::Key key;
};

// A key has either a character with scan code 0, or character 0 with a scan code; keyWord relies
// on this when it compares.
constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"esc", {27, 0}},        {"enter", {13, 0}},     {"backspace", {8, 0}},  {"tab", {9, 0}},
    {"space", {32, 0}},      {"f1", {0, 0x3B}},      {"f2", {0, 0x3C}},      {"f3", {0, 0x3D}},
    {"f4", {0, 0x3E}},       {"f5", {0, 0x3F}},      {"f6", {0, 0x40}},      {"f7", {0, 0x41}},
    {"f8", {0, 0x42}},       {"f9", {0, 0x43}},      {"f10", {0, 0x44}},     {"f11", {0, 0x85}},
    {"f12", {0, 0x86}},      {"up", {0, 0x48}},      {"down", {0, 0x50}},    {"left", {0, 0x4B}},
    {"right", {0, 0x4D}},    {"home", {0, 0x47}},    {"end", {0, 0x4F}},     {"pgup", {0, 0x49}},
    {"pgdn", {0, 0x51}},     {"insert", {0, 0x52}},  {"delete", {0, 0x53}},
}};

// Two hexadecimal digits, "1e"; nothing for 00.
std::optional<std::uint8_t> hexByte(std::string_view digits) {
    unsigned value = 0;
    auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // The length test refuses "1", the end test refuses "1g", where from_chars would stop after
    // the first digit.
    if (digits.size() != 2 || status != std::errc{} || end != digits.data() + digits.size() || value == 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::optional<machine::Key> namedKey(std::string_view name) {
    for (const NamedKey& named : kNamedKeys)
        if (named.name == name) return named.key;
    // Seven is the five-letter prefix plus two digits: "scan-3b" gives character 0 and scan code
    // 0x3B.
    if (name.size() == 7 && (name.starts_with("char-") || name.starts_with("scan-"))) {
        const std::optional<std::uint8_t> code = hexByte(name.substr(5));
        if (!code) return std::nullopt;
        return name[0] == 'c' ? machine::Key{*code, 0} : machine::Key{0, *code};
    }
    return std::nullopt;
}

// A key with character 13 is "enter" whatever its scan code; with character 0 the scan code must
// match too.
std::string keyWord(machine::Key key) {
    // The scan code counts only for a key without a character.
    for (const NamedKey& named : kNamedKeys)
        if (named.key.character == key.character && (key.character != 0 || named.key.scanCode == key.scanCode))
            return std::string(named.name);
    // Printable characters stand for themselves, but for '#', which starts
    // a comment.
    if (key.character > ' ' && key.character < 0x7F && key.character != '#')
        return std::string(1, static_cast<char>(key.character));
    // Exactly enough for "char-ff" and its terminating zero.
    char word[8];
    if (key.character != 0) std::snprintf(word, sizeof word, "char-%02x", key.character);
    else std::snprintf(word, sizeof word, "scan-%02x", key.scanCode);
    return word;
}

std::optional<double> parseTimeOfDay(std::string_view text) {
    // Checks the length before reading, so a short text gives nothing instead of being read past
    // its end.
    auto twoDigits = [&](std::size_t at, int most) -> std::optional<int> {
        if (at + 2 > text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
            !std::isdigit(static_cast<unsigned char>(text[at + 1])))
            return std::nullopt;
        const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
        return value <= most ? std::optional(value) : std::nullopt;
    };
    // Seconds at offset 6 need eight characters, so once all three succeed text[2] and text[5]
    // exist.
    const std::optional<int> h = twoDigits(0, 23), m = twoDigits(3, 59), s = twoDigits(6, 59);
    if (!h || !m || !s || text[2] != ':' || text[5] != ':') return std::nullopt;
    double seconds = *h * 3600.0 + *m * 60.0 + *s;
    if (text.size() == 8) return seconds;
    // A point must be followed by at least one digit: "13:05:59." is refused.
    if (text[8] != '.' || text.size() == 9) return std::nullopt;
    double scale = 0.1;
    for (std::size_t i = 9; i < text.size(); ++i, scale /= 10) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        seconds += (text[i] - '0') * scale;
    }
    return seconds;
}

std::string formatTimeOfDay(double seconds) {
    // Rounded before splitting, so 59.9999996 carries into 00:01:00.000000 and never shows 60
    // seconds.
    auto micros = static_cast<long long>(std::llround(seconds * 1e6));
    // The second remainder brings negative times into the day: -1 second becomes 23:59:59.
    micros = ((micros % 86'400'000'000LL) + 86'400'000'000LL) % 86'400'000'000LL;
    const long long whole = micros / 1'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%06lld", whole / 3600, whole / 60 % 60, whole % 60,
                  micros % 1'000'000);
    return text;
}

}  // namespace host
