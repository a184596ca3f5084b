/*
 * Turns the arguments of font-maker into a CommandLine, or throws UsageError with a text for the
 * user. parseCommandLine goes through the arguments twice: first for a help request and the
 * preset, then for the single options and the paths. Checks that depend on several options wait
 * until both passes are done, so the order of the options does not matter to them.
 */
#include "font_maker_options.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace fontmaker {

namespace {

struct Preset {
    std::string_view name;
    RasterSettings raster;
    std::optional<int> blankAdvance;
    int glyphSpacing;
};

// plume: the shell's text font, 16 pixels high, capitals 10 pixels tall
// standing on row 12, so that captions sit centred on 20-pixel buttons; a
// slightly condensed cut so that "Sound settings" (85 pixels) fits a
// 100-pixel button.
// impact: a bold display font, two strips high.
const Preset kPresets[] = {
    {"plume", {14, 13, 1, 13, InkRule::MonochromeHinting, 128}, 4, 1},
    {"impact", {26, 0, 2, 25, InkRule::MonochromeHinting, 128}, 8, 2},
};

// Both ends are allowed values.
struct Range {
    int low, high;
};

// The whole text must be the number: for "14px" from_chars stops at the p, short of the end, and
// the text is refused. Empty text, a leading blank or plus sign, and a number too large for int
// are refused as well.
int parseNumber(std::string_view option, std::string_view text, Range range) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < range.low || value > range.high)
        throw UsageError(std::string(option) + " takes a whole number from " + std::to_string(range.low) +
                         " to " + std::to_string(range.high) + ", not \"" + std::string(text) + "\"");
    return value;
}

// The names in the message are written out by hand, as they are in parseCommandLine and helpText;
// a new entry in kPresets needs all three changed.
const Preset& findPreset(std::string_view name) {
    for (const Preset& preset : kPresets)
        if (preset.name == name) return preset;
    throw UsageError("unknown preset \"" + std::string(name) + "\" (plume or impact)");
}

}  // namespace

// The defaults quoted here repeat the initial values in RasterSettings and FontMakerOptions and
// must change with them.
std::string helpText() {
    return "usage: font-maker [options] <source font> <out.qbf>\n"
           "Makes a .qbf bitmap font of codes 33 to 255 (code page 437) from a TrueType,\n"
           "OpenType or bitmap (BDF, PCF) font.\n"
           "\n"
           "options:\n"
           "  --preset plume|impact  start from the settings of the shell's text font\n"
           "                         (plume) or of its bold display font (impact)\n"
           "  --size PIXELS          em size to render at (default 14); a bitmap font\n"
           "                         uses its strike nearest to it\n"
           "  --width PIXELS         horizontal em size of a scalable font, smaller than\n"
           "                         --size for a condensed cut (default: as --size)\n"
           "  --strips N             16-pixel strips per column: glyphs are 16 x N pixels\n"
           "                         high (default 1)\n"
           "  --baseline ROW         glyph row the baseline runs under, counted from 0 at\n"
           "                         the top: capitals end on row ROW - 1 (default 13)\n"
           "  --blank-advance N      pen advance of a space in pixels (default: the font's)\n"
           "  --spacing N            blank pixels after every glyph (default 1)\n"
           "  --threshold LEVEL      0: monochrome rendering with the font's hints\n"
           "                         (default); 1-255: anti-aliased rendering, ink where\n"
           "                         the coverage reaches LEVEL\n"
           "  --help                 show this text\n";
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
    // Skips the program name, so argc must be at least 1. The views point into argv; the two paths
    // are copied into strings at the end.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    CommandLine line;
    FontMakerOptions& options = line.options;

    // The preset first, so that the other options override it in any order.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Returns before the rest is checked, so help is shown even when the paths are missing or
        // a later option is wrong.
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            line.request = Request::ShowHelp;
            return line;
        }
        if (arguments[i] == "--preset") {
            if (i + 1 == arguments.size()) throw UsageError("--preset needs a name (plume or impact)");
            // Replaces all raster settings, not just some, so with two presets the last one wins.
            const Preset& preset = findPreset(arguments[i + 1]);
            options.raster = preset.raster;
            options.blankAdvance = preset.blankAdvance;
            options.glyphSpacing = preset.glyphSpacing;
        }
    }

    std::vector<std::string_view> paths;
    std::optional<int> baselineRow;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Whatever does not begin with two dashes is a path, a single dash included.
        if (argument.size() < 2 || argument.substr(0, 2) != "--") {
            paths.push_back(argument);
            continue;
        }
        // Each option that gets this far takes a value, which is consumed here even for --preset,
        // so that its name is not mistaken for a path.
        if (i + 1 == arguments.size()) throw UsageError(std::string(argument) + " needs a value");
        const std::string_view value = arguments[++i];
        if (argument == "--preset") continue;
        if (argument == "--size")
            options.raster.sizePixels = parseNumber(argument, value, {1, 512});
        else if (argument == "--width")
            options.raster.widthPixels = parseNumber(argument, value, {1, 512});
        else if (argument == "--strips")
            options.raster.stripCount = parseNumber(argument, value, {1, 16});
        else if (argument == "--baseline")
            baselineRow = parseNumber(argument, value, {0, 16 * 16});
        else if (argument == "--blank-advance")
            options.blankAdvance = parseNumber(argument, value, {0, 1000});
        else if (argument == "--spacing")
            options.glyphSpacing = parseNumber(argument, value, {0, 1000});
        else if (argument == "--threshold") {
            const int level = parseNumber(argument, value, {0, 255});
            // Level 0 can stand for monochrome rendering because as a threshold it would turn
            // every pixel into ink.
            options.raster.inkRule = level == 0 ? InkRule::MonochromeHinting : InkRule::GreyThreshold;
            options.raster.greyThreshold = level;
        } else
            throw UsageError("unknown option " + std::string(argument));
    }
    if (baselineRow) options.raster.baselineRow = *baselineRow;
    // Checked only now because --strips may follow --baseline. A baseline equal to the height is
    // allowed: with one strip, 16 puts the lowest ink above it on row 15. The row of a preset is
    // checked too, so impact with --strips 1 fails, as 25 is more than 16.
    if (options.raster.baselineRow > 16 * options.raster.stripCount)
        throw UsageError("--baseline must lie within the glyph's " + std::to_string(16 * options.raster.stripCount) +
                         " rows");
    if (paths.size() != 2) throw UsageError("give a source font and an output file");
    options.sourcePath = paths[0];
    options.outPath = paths[1];
    return line;
}

}  // namespace fontmaker
