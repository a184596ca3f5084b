/*
 * Scans the text once from left to right: ASCII bytes are copied, a valid multi-byte sequence is
 * copied whole, and any other byte goes through the code page 437 table and is encoded. Validity
 * is judged afresh at each position, so a broken sequence uses up one byte and the scan resumes at
 * the next.
 */
#include "host/sdl/title_text.h"

#include "dos/cp437.h"

namespace host {

namespace {

// The length of the valid UTF-8 sequence of more than one byte at `at`, 0
// when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                         ? 4
                                                                                       : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // Leaves the lead byte's payload bits: for 0xC3 0xA9, 0xC3 & 0x1F is 3, and the loop makes it
    // 3 << 6 | 0x29 = 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        c = c << 6 | (next & 0x3F);
    }
    constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (0xE0 0x80 0x80 would give 0, below 0x800), surrogates and values
    // past Unicode's end.
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string titleUtf8(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = sequenceLength(text, at)) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            appendUtf8(out, dos::kCp437ToUnicode[byte]);
            ++at;
        }
    }
    return out;
}

}  // namespace host
