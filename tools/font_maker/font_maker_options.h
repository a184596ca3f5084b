#pragma once
// The command line of font-maker: presets, sizes, spacing, paths.
#include <optional>
#include <stdexcept>
#include <string>

#include "glyph_rasteriser.h"

namespace fontmaker {

struct FontMakerOptions {
    RasterSettings raster;
    std::optional<int> blankAdvance;  // none: the font's own advance for a space
    int glyphSpacing = 1;
    std::string sourcePath;
    std::string outPath;
};

enum class Request { MakeFont, ShowHelp };

struct CommandLine {
    Request request = Request::MakeFont;
    FontMakerOptions options;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A preset sets the defaults; options given beside it override them,
// wherever they stand on the line. Throws UsageError.
CommandLine parseCommandLine(int argc, const char* const* argv);

std::string helpText();

}  // namespace fontmaker
