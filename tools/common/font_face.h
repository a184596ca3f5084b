/*
 * Ties a FreeType library and one face to the lifetime of a single object that cannot be copied.
 */
#pragma once
// A font opened through FreeType, closed with its library when it goes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>
#include <string>

namespace tools {

struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    explicit FontFace(const std::string& fontPath) {
        if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
        if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
            // A constructor that throws gets no destructor call, so the library is released here.
            FT_Done_FreeType(library);
            std::string message = "cannot open the font ";
            message += fontPath;
            throw std::runtime_error(message);
        }
    }
    ~FontFace() {
        // The face goes first, since closing the library also destroys its faces.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
};

}  // namespace tools
