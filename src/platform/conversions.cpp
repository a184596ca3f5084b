// Text and number conversions.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/dos_services.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digits after "&H": up to four make a 16-bit integer and up to eight a
// 32-bit one, as hexadecimal integer constants do (&HFFFF is -1); reading
// stops after the eighth digit.
double hexadecimalValue(const std::string& text, std::size_t at) {
    constexpr std::size_t kShortDigits = 4;
    constexpr std::size_t kLongDigits = 8;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && digits < kLongDigits; ++at, ++digits) {
        const int digit = hexDigitValue(text[at]);
        if (digit < 0) break;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    if (digits <= kShortDigits) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string NumberToText(std::int16_t number) {
    const std::string digits = std::to_string(number);
    return number >= 0 ? " " + digits : digits;
}

double TextToNumber(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at + 1 < text.size() && text[at] == '&' && (text[at + 1] == 'H' || text[at + 1] == 'h'))
        return hexadecimalValue(text, at + 2);

    // The longest prefix of the form [sign] digits [. digits], converted
    // without regard to the host's locale.
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::string number;
    bool anyDigit = false;
    for (; at < text.size() && isDigit(text[at]); ++at, anyDigit = true) number += text[at];
    if (at < text.size() && text[at] == '.') {
        number += text[at++];
        for (; at < text.size() && isDigit(text[at]); ++at, anyDigit = true) number += text[at];
    }
    if (!anyDigit) return 0.0;
    // Reals are single precision: the value is what a single would hold.
    float value = 0.0f;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // This library has no float from_chars (the page build): the number is
    // digits and a point alone, which strtof reads alike in the C locale.
    errno = 0;
    value = std::strtof(number.c_str(), nullptr);
    const bool outOfRange = errno == ERANGE;
#else
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    const bool outOfRange = error == std::errc::result_out_of_range;
#endif
    if (outOfRange) {
        // Too large, or too small to be anything but 0.
        const bool large = number.find_first_of("123456789") < number.find('.');
        value = large ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    if (value == 0.0f) return 0.0;
    return negative ? -static_cast<double>(value) : static_cast<double>(value);
}

std::int16_t ToInteger(double value, Where where) {
    // Rounded to the nearest, an exact half to the even neighbour.
    double rounded = std::floor(value);
    const double fraction = value - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) RaiseFailure(Failure::Overflow, where);
    return static_cast<std::int16_t>(rounded);
}

std::int16_t CheckedInteger(long value, Where where) {
    if (value < -32768 || value > 32767) RaiseFailure(Failure::Overflow, where);
    return static_cast<std::int16_t>(value);
}

std::string UpperCase(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::int16_t FindText(const std::string& text, const std::string& needle) {
    // An empty needle is found at 1 in any text but an empty one.
    if (text.empty()) return 0;
    const std::size_t at = text.find(needle);
    if (at == std::string::npos || at >= 32767) return 0;
    return static_cast<std::int16_t>(at + 1);
}
