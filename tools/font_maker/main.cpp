// font-maker: a .qbf bitmap font from a free font, through FreeType.
// Run with --help for the options.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/cp437.h"
#include "font_maker_options.h"
#include "glyph_rasteriser.h"
#include "qbf_font.h"

namespace {

using namespace fontmaker;

std::string listCodes(const std::vector<int>& codes) {
    std::string text;
    char code[8];
    for (int c : codes) {
        std::snprintf(code, sizeof code, " %d", c);
        text += code;
    }
    return text;
}

// Block graphics and the halves of the integral sign are drawn to the edges
// of a character cell and may well stand out of the glyph's rows.
bool reachesCellEdges(int code) {
    return (code >= 0xB0 && code <= 0xDF) || code == 0xF4 || code == 0xF5;
}

// A glyph with ink keeps only its ink columns; one without ink (a no-break
// space) keeps its advance as blank columns, so it still moves the pen.
Glyph glyphToStore(const RenderedGlyph& rendered, const FontMakerOptions& options) {
    if (rendered.glyph.columnCount > 0) return rendered.glyph;
    Glyph blank;
    blank.columnCount = std::max(0, rendered.advancePixels - options.glyphSpacing);
    blank.strips.assign(static_cast<std::size_t>(blank.columnCount) * options.raster.stripCount, 0);
    return blank;
}

void writeWhole(const std::filesystem::path& outPath, const std::vector<std::uint8_t>& bytes) {
    // Written under a temporary name and renamed, so that a failed run leaves
    // no half-written font behind.
    const std::filesystem::path partPath = outPath.string() + ".part";
    {
        std::ofstream out(partPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partPath, ignored);
            throw std::runtime_error("cannot write " + outPath.string());
        }
    }
    std::filesystem::rename(partPath, outPath);
}

int makeFont(const FontMakerOptions& options) {
    const GlyphRasteriser rasteriser(options.sourcePath, options.raster);

    QbfHeader header;
    header.stripCount = options.raster.stripCount;
    header.glyphSpacing = options.glyphSpacing;
    if (options.blankAdvance) {
        header.blankAdvance = *options.blankAdvance;
    } else {
        const auto space = rasteriser.render(U' ');
        header.blankAdvance = space ? space->advancePixels : options.raster.sizePixels / 3;
    }

    GlyphTable glyphs{};
    std::vector<int> missing, clipped;
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
        const auto rendered = rasteriser.render(dos::kCp437ToUnicode[code]);
        if (!rendered) {
            missing.push_back(code);
            continue;
        }
        if (rendered->clipped && !reachesCellEdges(code)) clipped.push_back(code);
        glyphs[code] = glyphToStore(*rendered, options);
    }
    if (!missing.empty()) std::cerr << "font-maker: the font has no glyph for codes" << listCodes(missing) << "\n";
    if (!clipped.empty())
        std::cerr << "font-maker: cut at the top or bottom of the glyph rows: codes" << listCodes(clipped)
                  << " (see --size and --baseline)\n";

    writeWhole(options.outPath, encodeQbf(header, glyphs));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const CommandLine line = parseCommandLine(argc, argv);
        if (line.request == Request::ShowHelp) {
            std::cout << helpText();
            return 0;
        }
        return makeFont(line.options);
    } catch (const UsageError& error) {
        std::cerr << "font-maker: " << error.what() << "\n" << helpText();
        return 2;
    } catch (const std::exception& failure) {
        std::cerr << "font-maker: " << failure.what() << "\n";
        return 1;
    }
}
