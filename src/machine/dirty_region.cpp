/*
 * Collects changed areas as one column span per row, along with the first and last rows touched.
 * Areas are clipped and merged as they are added; the spans are then read back as one bounding box
 * or as a short list of rectangles, until clear or resize forgets them. The result may cover
 * unchanged pixels but leaves out no marked one.
 */
#include "machine/dirty_region.h"

#include <algorithm>

namespace machine {

void DirtyRegion::resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    rows_.assign(static_cast<std::size_t>(height_), kNoSpan);
    firstRow_ = kNoSpan.left;
    lastRow_ = kNoSpan.right;
}

// Right and bottom edges are exclusive, while lastRow_ is inclusive. Two areas on one row merge
// across their gap: columns 2 to 5 and 10 to 12 become 2 to 12.
void DirtyRegion::add(const PixelRect& area) {
    const int left = std::max(area.left, 0), right = std::min(area.right(), width_);
    const int top = std::max(area.top, 0), bottom = std::min(area.bottom(), height_);
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) {
        Span& span = rows_[static_cast<std::size_t>(y)];
        span.left = std::min(span.left, left);
        span.right = std::max(span.right, right);
    }
    firstRow_ = std::min(firstRow_, top);
    lastRow_ = std::max(lastRow_, bottom - 1);
}

void DirtyRegion::clear() {
    if (empty()) return;
    // Only rows inside the touched range can hold a span, so the others need no reset.
    std::fill(rows_.begin() + firstRow_, rows_.begin() + lastRow_ + 1, kNoSpan);
    firstRow_ = kNoSpan.left;
    lastRow_ = kNoSpan.right;
}

PixelRect DirtyRegion::bounds() const {
    if (empty()) return {};
    int left = width_, right = 0;
    for (int y = firstRow_; y <= lastRow_; ++y) {
        const Span& span = rows_[static_cast<std::size_t>(y)];
        // Rows between two separate areas may be unmarked.
        if (span.left >= span.right) continue;
        left = std::min(left, span.left);
        right = std::max(right, span.right);
    }
    return {left, firstRow_, right - left, lastRow_ - firstRow_ + 1};
}

std::vector<PixelRect> DirtyRegion::rectangles() const {
    std::vector<PixelRect> found;
    if (empty()) return found;
    PixelRect current{};
    for (int y = firstRow_; y <= lastRow_; ++y) {
        const Span& span = rows_[static_cast<std::size_t>(y)];
        if (span.left >= span.right) continue;
        // A row joins the rectangle above if their columns overlap or just touch; the rectangle
        // then widens to cover both.
        const bool continues = !current.empty() && current.bottom() == y && span.left <= current.right() &&
                               span.right >= current.left;
        if (continues) {
            const int left = std::min(current.left, span.left);
            current.width = std::max(current.right(), span.right) - left;
            current.left = left;
            ++current.height;
            continue;
        }
        if (!current.empty()) {
            // One rectangle too many replaces the whole list with the bounding box.
            if (found.size() == kMostRectangles) return {bounds()};
            found.push_back(current);
        }
        current = {span.left, y, span.right - span.left, 1};
    }
    if (found.size() == kMostRectangles) return {bounds()};
    found.push_back(current);
    return found;
}

}  // namespace machine
