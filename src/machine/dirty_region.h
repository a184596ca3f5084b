#pragma once
// What was written to the display since the host last showed it: for each
// pixel row the span of columns written, so that a host converts and sends
// only that. A span is the union of the writes on its row: it may cover
// pixels that kept their colour, never fewer than changed.
#include <cstdint>
#include <vector>

namespace machine {

// A rectangle of pixels; right() and bottom() are one past the last.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

class DirtyRegion {
public:
    // Beyond this many rectangles the region is handed over as its bounds.
    static constexpr std::size_t kMostRectangles = 32;

    // An empty region over a picture of width x height pixels.
    void resize(int width, int height);

    // One pixel, which must lie on the picture.
    void add(int x, int y) {
        Span& span = rows_[static_cast<std::size_t>(y)];
        if (x < span.left) span.left = x;
        if (x >= span.right) span.right = x + 1;
        if (y < firstRow_) firstRow_ = y;
        if (y > lastRow_) lastRow_ = y;
    }
    // A rectangle, clipped to the picture.
    void add(const PixelRect& area);
    void addAll() { add(PixelRect{0, 0, width_, height_}); }
    void clear();

    bool empty() const { return firstRow_ > lastRow_; }
    // The smallest rectangle holding every span.
    PixelRect bounds() const;
    // Rows that follow one another with spans that overlap or touch make one
    // rectangle; at most kMostRectangles of them, or else the bounds alone.
    std::vector<PixelRect> rectangles() const;

private:
    struct Span {
        int left;
        int right;  // one past; left >= right is no span
    };
    static constexpr Span kNoSpan{1 << 30, -(1 << 30)};

    int width_ = 0;
    int height_ = 0;
    std::vector<Span> rows_;
    int firstRow_ = 1 << 30;
    int lastRow_ = -(1 << 30);
};

}  // namespace machine
