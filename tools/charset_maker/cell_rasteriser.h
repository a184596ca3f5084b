#pragma once
// Renders characters of a bitmap font (PCF or BDF, gzipped or not) into 8 x 16
// cells through FreeType, monochrome, the font's baseline placed at its ascent.
#include <memory>
#include <optional>
#include <string>

#include "cell.h"

namespace charset {

class CellRasteriser {
public:
    // Throws std::runtime_error when the font cannot be opened.
    explicit CellRasteriser(const std::string& fontPath);
    ~CellRasteriser();
    CellRasteriser(const CellRasteriser&) = delete;
    CellRasteriser& operator=(const CellRasteriser&) = delete;

    // The character's cell, or nothing when the font has no glyph for it.
    std::optional<Cell> render(char32_t character) const;

private:
    struct FreeType;
    std::unique_ptr<FreeType> freeType_;
    int ascentPixels_ = 0;
};

}  // namespace charset
