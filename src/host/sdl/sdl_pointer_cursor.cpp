/*
 * Turns the arrow's dots into SDL colour cursors and switches the window system between them, its
 * wait cursor and none. show() looks the asked shape up among the cursors already made and makes
 * it on first use. current_ is the cursor last given to SDL and shown_ whether it is visible, so
 * asking for what is already there costs no SDL call. Hiding leaves current_ set, so showing the
 * same shape again only turns visibility on.
 */
#include "host/sdl/sdl_pointer_cursor.h"

#include <SDL.h>

#include <algorithm>

#include "host/common/shown_pointer.h"

namespace host {

namespace {

// The arrow in 32-bit ARGB with each dot dotSize pixels square, cut to
// width x height pixels; null when SDL cannot make it.
SDL_Cursor* makeCursor(int dotSize, int width, int height) {
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!image) return nullptr;
    const Uint32 clear = SDL_MapRGBA(image->format, 0, 0, 0, 0);
    const Uint32 edge = SDL_MapRGBA(image->format, kPointerEdge.r, kPointerEdge.g, kPointerEdge.b, 255);
    const Uint32 body = SDL_MapRGBA(image->format, kPointerBody.r, kPointerBody.g, kPointerBody.b, 255);
    for (int y = 0; y < height; ++y) {
        // Rows lie pitch bytes apart, which can be more than width * 4, so the step is taken in
        // bytes before the cast.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) + y * image->pitch);
        for (int x = 0; x < width; ++x) {
            // With dotSize 3, pixels 0 to 2 show dot 0 and 3 to 5 dot 1; a width of 7 ends one
            // pixel into dot 2.
            const PointerDot dot = pointerDot(x / dotSize, y / dotSize);
            row[x] = dot == PointerDot::Edge ? edge : dot == PointerDot::Body ? body : clear;
        }
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(image, 0, 0);
    SDL_FreeSurface(image);
    return cursor;
}

}  // namespace

SdlPointerCursor::~SdlPointerCursor() {
    if (shown_) SDL_ShowCursor(SDL_DISABLE);
    // SDL goes back to its default cursor first, so that none of those freed below is in use.
    if (current_) SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& [shape, cursor] : cursors_) SDL_FreeCursor(cursor);
    if (wait_) SDL_FreeCursor(wait_);
}

bool SdlPointerCursor::showWait() {
    if (!wait_) wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    if (!wait_) return false;
    if (current_ != wait_) {
        current_ = wait_;
        SDL_SetCursor(current_);
    }
    if (!shown_) {
        SDL_ShowCursor(SDL_ENABLE);
        shown_ = true;
    }
    return true;
}

bool SdlPointerCursor::show(int dotSize, int width, int height) {
    if (!available_) return false;
    dotSize = std::max(1, dotSize);
    // At least one pixel, so that the image is never empty, and at most the whole arrow.
    width = std::clamp(width, 1, kPointerWidth * dotSize);
    height = std::clamp(height, 1, kPointerHeight * dotSize);
    const Shape shape{dotSize, width, height};
    auto found = cursors_.find(shape);
    if (found == cursors_.end()) {
        SDL_Cursor* cursor = makeCursor(dotSize, width, height);
        if (!cursor) {
            available_ = false;
            hide();
            return false;
        }
        if (cursors_.size() >= kMostKept) {
            // Keep the one in use; SDL must not be left holding a freed cursor.
            for (auto it = cursors_.begin(); it != cursors_.end();) {
                if (it->second == current_) {
                    ++it;
                    continue;
                }
                SDL_FreeCursor(it->second);
                it = cursors_.erase(it);
            }
        }
        found = cursors_.emplace(shape, cursor).first;
    }
    if (found->second != current_) {
        current_ = found->second;
        SDL_SetCursor(current_);
    }
    if (!shown_) {
        SDL_ShowCursor(SDL_ENABLE);
        shown_ = true;
    }
    return true;
}

void SdlPointerCursor::hide() {
    if (!shown_) return;
    SDL_ShowCursor(SDL_DISABLE);
    shown_ = false;
}

}  // namespace host
