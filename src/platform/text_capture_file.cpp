/*
 * Turns each code page 437 character into UTF-8 on a replacement file's stream, which takes the
 * target name only when close() commits it.
 */
#include "platform/text_capture_file.h"

#include <utility>

#include "dos/cp437.h"
#include "host/common/terminal_lines.h"

namespace platform {

TextCaptureFile::TextCaptureFile(const std::string& path) : path_(path) {
    if (host::Result<host::ReplacedFile> place = host::ReplacedFile::open(path, host::kDevicesInPlace)) {
        place_ = std::move(place).value();
        out_ = place_.stream();
    }
}

void TextCaptureFile::character(std::uint8_t c) {
    char32_t u = c >= 0x20 && c < 0x7F ? c : dos::kCp437ToUnicode[c];
    if (u < 0x80) {
        // A table entry of 0 becomes a space, so no NUL byte enters the text.
        put(static_cast<char>(u ? u : ' '));
    } else if (u < 0x800) {
        put(static_cast<char>(0xC0 | (u >> 6)));
        put(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        // Three bytes reach U+FFFF, enough for code page 437: U+2588 gives E2 96 88.
        put(static_cast<char>(0xE0 | (u >> 12)));
        put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        put(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

void TextCaptureFile::lineEnd() {
    put('\n');
    if (out_) std::fflush(out_);
}

void TextCaptureFile::put(char c) {
    if (out_) std::fputc(c, out_);
}

bool TextCaptureFile::close() {
    if (closed_) return written_;
    closed_ = true;
    if (!out_) return false;
    // Cleared before the commit, so characters arriving later are dropped in put().
    out_ = nullptr;
    written_ = place_.commit().ok();
    if (written_) return true;
    host::writeTerminalLine("cannot write the text output " + path_);
    return false;
}

}  // namespace platform
