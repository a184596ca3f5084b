// Screen modes and the drawing primitives of the graphics modes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/screen_internal.h"

namespace platform {

machine::VideoMode videoModeOf(ScreenMode mode) {
    switch (mode) {
        case ScreenMode::GraphicsMode: return machine::VideoMode::Graphics640x480;
        case ScreenMode::LowResolutionMode: return machine::VideoMode::Graphics320x200;
        case ScreenMode::TextMode: return machine::VideoMode::Text80x25;
    }
    return machine::VideoMode::Text80x25;
}

void requireGraphics(std::int16_t colour, const Where& where) {
    if (colour < 0 || colour > 15 || runtime().screenMode == ScreenMode::TextMode)
        RaiseFailure(Failure::IllegalFunctionCall, where);
}

}  // namespace platform

using platform::runtime;

void SetScreenMode(ScreenMode mode, Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = runtime();
    if (r.screenMode == mode) return;
    r.screenMode = mode;
    r.machine.vga.setMode(platform::videoModeOf(mode));
    r.cursorRow = 1;
    r.cursorColumn = 1;
    // The modes' default foregrounds: white in 16 colours, grey in text,
    // colour 3 in the 4-colour mode.
    r.textColour = mode == ScreenMode::GraphicsMode ? 15 : mode == ScreenMode::TextMode ? 7 : 3;
    platform::noteActivity();
}

void ClearScreen(Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = runtime();
    r.machine.vga.clear();
    r.cursorRow = 1;
    r.cursorColumn = 1;
    platform::noteActivity();
}

namespace {

void drawLine(int x1, int y1, int x2, int y2, std::uint8_t colour, std::uint16_t pattern) {
    machine::Vga& vga = runtime().machine.vga;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const int steps = std::max(dx, dy);
    // Bresenham along the major axis; pixel k takes pattern bit 15 - (k mod 16).
    int error = (dx >= dy ? dx : dy) / 2;
    int x = x1, y = y1;
    for (int k = 0; k <= steps; ++k) {
        if (pattern & (0x8000u >> (k & 15))) platform::plot(vga, x, y, colour);
        if (dx >= dy) {
            x += sx;
            error -= dy;
            if (error < 0) {
                y += sy;
                error += dx;
            }
        } else {
            y += sy;
            error -= dx;
            if (error < 0) {
                x += sx;
                error += dy;
            }
        }
    }
}

}  // namespace

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour,
              Where where) {
    DrawLine(x1, y1, x2, y2, colour, static_cast<std::int16_t>(-1), where);
}

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour,
              std::int16_t pattern, Where where) {
    platform::enterOperation(where);
    platform::requireGraphics(colour, where);
    std::uint64_t before = runtime().machine.changes.count(machine::Change::Screen);
    drawLine(x1, y1, x2, y2, static_cast<std::uint8_t>(colour), static_cast<std::uint16_t>(pattern));
    if (runtime().machine.changes.count(machine::Change::Screen) != before) platform::noteActivity();
}

void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour,
             Where where) {
    platform::enterOperation(where);
    platform::requireGraphics(colour, where);
    machine::Vga& vga = runtime().machine.vga;
    const int left = std::max<int>(std::min(x1, x2), 0), right = std::min<int>(std::max(x1, x2), vga.width() - 1);
    const int top = std::max<int>(std::min(y1, y2), 0), bottom = std::min<int>(std::max(y1, y2), vga.height() - 1);
    if (left > right || top > bottom) return;
    // Row by row on the frame's bytes; only a row that differs is written,
    // so painting what is already there is not a change.
    const auto fill = static_cast<std::uint8_t>(colour);
    const std::size_t span = static_cast<std::size_t>(right - left + 1);
    const std::uint8_t* frame = vga.pixels().data();
    bool changed = false;
    for (int y = top; y <= bottom && !changed; ++y) {
        const std::uint8_t* row = frame + static_cast<std::size_t>(y) * vga.width() + left;
        changed = std::any_of(row, row + span, [fill](std::uint8_t p) { return p != fill; });
    }
    if (!changed) return;
    std::uint8_t* writable = vga.writablePixels();
    for (int y = top; y <= bottom; ++y) std::memset(writable + static_cast<std::size_t>(y) * vga.width() + left, fill, span);
    vga.markWritten({left, top, right - left + 1, bottom - top + 1});
    platform::noteActivity();
}

void FloodFill(std::int16_t x, std::int16_t y, std::int16_t colour, Where where) {
    FloodFill(x, y, colour, colour, where);
}

void FloodFill(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t border, Where where) {
    platform::enterOperation(where);
    platform::requireGraphics(colour, where);
    if (border < 0 || border > 15) platform::requireGraphics(border, where);
    machine::Vga& vga = runtime().machine.vga;
    const int width = vga.width(), height = vga.height();
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    if (vga.pixel(x, y) == border) return;

    // A scan-line fill over a stack of seeds (depth-first: the last seed is
    // taken first), no recursion. When the border is
    // the fill colour, painted pixels stop the walk themselves; otherwise a
    // visited mask does. Works on the frame's bytes directly: a desktop
    // repaint fills the whole screen.
    std::uint8_t* const frame = vga.writablePixels();
    const auto fill = static_cast<std::uint8_t>(colour), stop = static_cast<std::uint8_t>(border);
    const std::size_t frameSize = static_cast<std::size_t>(width) * height;
    // Nothing of the fill colour on the screen and no other border: every
    // pixel is reachable, as when a cleared screen takes the desktop colour.
    if (fill == stop && !std::memchr(frame, fill, frameSize)) {
        std::memset(frame, fill, frameSize);
        vga.markWritten({0, 0, width, height});
        platform::noteActivity();
        return;
    }
    std::vector<std::uint8_t> mask(fill == stop ? 0 : frameSize, 0);
    std::uint8_t* const visited = mask.empty() ? nullptr : mask.data();
    auto open = [frame, visited, stop](int i) { return frame[i] != stop && !(visited && visited[i]); };
    std::vector<int> seeds{y * width + x};
    // The rows and columns painted, for the display's record of changes.
    int paintedLeft = width, paintedRight = -1, paintedTop = height, paintedBottom = -1;
    while (!seeds.empty()) {
        const int seed = seeds.back();
        seeds.pop_back();
        if (!open(seed)) continue;
        const int rowStart = seed / width * width, rowEnd = rowStart + width - 1;
        int left = seed, right = seed;
        while (left > rowStart && open(left - 1)) --left;
        while (right < rowEnd && open(right + 1)) ++right;
        std::memset(frame + left, fill, static_cast<std::size_t>(right - left + 1));
        if (visited) std::memset(visited + left, 1, static_cast<std::size_t>(right - left + 1));
        const int row = seed / width;
        paintedLeft = std::min(paintedLeft, left - rowStart);
        paintedRight = std::max(paintedRight, right - rowStart);
        paintedTop = std::min(paintedTop, row);
        paintedBottom = std::max(paintedBottom, row);
        for (int offset : {-width, width}) {
            const int first = left + offset;
            if (first < 0 || first >= width * height) continue;
            bool inRun = false;
            for (int i = first; i <= right + offset; ++i) {
                const bool candidate = open(i);
                if (candidate && !inRun) seeds.push_back(i);
                inRun = candidate;
            }
        }
    }
    vga.markWritten({paintedLeft, paintedTop, paintedRight - paintedLeft + 1, paintedBottom - paintedTop + 1});
    platform::noteActivity();
}
