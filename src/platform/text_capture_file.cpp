/*
 * Turns code page 437 bytes into UTF-8 and streams them to a substitute path, which close()
 * commits under the real name only when nothing failed.
 */
#include "platform/text_capture_file.h"


#include "dos/cp437.h"
#include "host/common/terminal_lines.h"

namespace platform {

TextCaptureFile::TextCaptureFile(const std::string& path) : path_(path), place_(path) {
    if (place_.ready()) out_.open(place_.writePath(), std::ios::binary | std::ios::trunc);
}

void TextCaptureFile::character(std::uint8_t c) {
    // Printable ASCII skips the table; 0x82, for instance, becomes U+00E9 and goes out as C3 A9.
    char32_t u = c >= 0x20 && c < 0x7F ? c : dos::kCp437ToUnicode[c];
    if (u < 0x80) {
        out_.put(static_cast<char>(u ? u : ' '));
    } else if (u < 0x800) {
        out_.put(static_cast<char>(0xC0 | (u >> 6)));
        out_.put(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out_.put(static_cast<char>(0xE0 | (u >> 12)));
        out_.put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out_.put(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

void TextCaptureFile::lineEnd() {
    out_.put('\n');
    out_.flush();
}

bool TextCaptureFile::close() {
    if (closed_) return written_;
    closed_ = true;
    if (!out_.is_open()) return false;
    out_.close();
    // Checked after the close, since closing flushes buffered bytes and can itself fail; a failed
    // stream is never committed.
    written_ = !out_.fail() && place_.commit();
    if (written_) return true;
    place_.discard();
    host::writeTerminalLine("cannot write the text output " + path_);
    return false;
}

}  // namespace platform
