#pragma once
// Words of the headless script language that the window's input recorder
// writes as well: key names and the time of day.
#include <optional>
#include <string>
#include <string_view>

#include "machine/keyboard.h"

namespace host {

// The key a lower-case key name stands for: esc, enter, backspace, tab,
// space, f1-f12, up, down, left, right, home, end, pgup, pgdn, insert,
// delete; char-HH (the character of code HH, hexadecimal) and scan-HH (the
// key without a character whose scan code is HH). Nothing for another word.
std::optional<machine::Key> namedKey(std::string_view lowerCaseName);

// The word for a key that `key` in a script takes back: its name, the
// printable character itself, or char-HH / scan-HH.
std::string keyWord(machine::Key key);

// "HH:MM:SS" with an optional fraction of a second ("13:05:59.25"), as
// seconds since midnight.
std::optional<double> parseTimeOfDay(std::string_view text);
// Seconds since midnight as "HH:MM:SS.ffffff" (to the microsecond).
std::string formatTimeOfDay(double seconds);

}  // namespace host
