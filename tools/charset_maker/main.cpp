// charset-maker: the display adapter's built-in 8 x 16 code page 437 character
// set, made from a bitmap font and written as a C++ source file.
//
// Usage: charset-maker <font.pcf.gz> <out.cpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "box_drawing.h"
#include "cell_rasteriser.h"
#include "charset_source_writer.h"
#include "dos/cp437.h"

namespace {

// Null, space and the non-breaking space (code 255) show nothing on a PC.
bool isBlankCode(int code) {
    return code == 0 || code == 0x20 || code == 0xFF;
}

std::string listCodes(const std::vector<int>& codes) {
    std::string text;
    char code[8];
    for (int c : codes) {
        std::snprintf(code, sizeof code, " 0x%02X", c);
        text += code;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: charset-maker <font.pcf.gz> <out.cpp>\n";
        return 2;
    }
    const std::string fontPath = argv[1];
    const std::filesystem::path outPath = argv[2];
    try {
        const charset::CellRasteriser rasteriser(fontPath);
        charset::CharacterSet characters{};
        std::vector<int> synthesised, missing;
        for (int code = 0; code < 256; ++code) {
            if (isBlankCode(code)) continue;
            std::optional<charset::Cell> cell = rasteriser.render(dos::kCp437ToUnicode[code]);
            if (charset::isBlockGraphic(code) && (!cell || !charset::drawsLikePc(*cell, code))) {
                cell = charset::drawBlockGraphic(code);
                synthesised.push_back(code);
            }
            if (cell)
                characters[code] = *cell;
            else
                missing.push_back(code);
        }
        if (!synthesised.empty()) std::cout << "charset-maker: drew block graphics" << listCodes(synthesised) << "\n";
        if (!missing.empty()) std::cerr << "charset-maker: the font lacks" << listCodes(missing) << "; left blank\n";

        std::ostringstream source;
        charset::writeCharsetSource(characters, std::filesystem::path(fontPath).filename().string(), source);
        // Written whole under a temporary name and renamed, so a failed run
        // never leaves a half-written source for the build to pick up.
        const std::filesystem::path partPath = outPath.string() + ".part";
        {
            std::ofstream out(partPath, std::ios::binary | std::ios::trunc);
            out << source.str();
            out.close();
            if (!out) throw std::runtime_error("cannot write " + partPath.string());
        }
        std::filesystem::rename(partPath, outPath);
    } catch (const std::exception& failure) {
        std::cerr << "charset-maker: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
