#pragma once
// The pointer the mouse driver shows: the classic arrow, its tip the hot
// spot at the top-left corner. Hosts draw it over the frame, never into it.
#include <array>
#include <string_view>

namespace machine {

enum class PointerDot { Clear, Edge, Body };

struct PointerShape {
    static constexpr int kWidth = 12;
    static constexpr int kHeight = 19;
    // '#' the edge, 'o' the body, '.' clear; rows top to bottom.
    std::array<std::string_view, kHeight> rows;

    PointerDot dot(int column, int row) const {
        const char c = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        return c == '#' ? PointerDot::Edge : c == 'o' ? PointerDot::Body : PointerDot::Clear;
    }
};

extern const PointerShape kArrowPointer;

}  // namespace machine
