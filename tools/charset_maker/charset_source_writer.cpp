#include "charset_source_writer.h"

#include <cstdio>

namespace charset {

void writeCharsetSource(const CharacterSet& characters, const std::string& fontName, std::ostream& out) {
    out << "// Made by charset-maker from " << fontName << ". Do not edit.\n"
        << "// The default source, Terminus Font, is under the SIL Open Font License 1.1:\n"
        << "// see third_party/terminus/.\n"
        << "#include \"machine/vga.h\"\n\n"
        << "namespace machine {\n\n"
        << "const std::array<std::uint8_t, 256 * 16> kCharacterSet = {{\n";
    char text[8];
    for (int code = 0; code < 256; ++code) {
        std::snprintf(text, sizeof text, "0x%02X", code);
        out << "    // " << text << "\n    ";
        for (int row = 0; row < kCellHeight; ++row) {
            std::snprintf(text, sizeof text, "0x%02X,", characters[code][row]);
            out << text << (row + 1 < kCellHeight ? " " : "\n");
        }
    }
    out << "}};\n\n}  // namespace machine\n";
}

}  // namespace charset
