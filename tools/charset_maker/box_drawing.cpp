#include "box_drawing.h"

#include <bit>
#include <cassert>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace charset {

namespace {

enum class Line { None, Single, Double };

// The lines leaving a box-drawing character towards each cell edge.
struct Arms {
    Line up, down, left, right;
};

constexpr Line N = Line::None;
constexpr Line S = Line::Single;
constexpr Line D = Line::Double;

// Codes 0xB3 to 0xDA, in order.
constexpr Arms kBoxArms[] = {
    {S, S, N, N}, {S, S, S, N}, {S, S, D, N}, {D, D, S, N},  // B3 B4 B5 B6
    {N, D, S, N}, {N, S, D, N}, {D, D, D, N}, {D, D, N, N},  // B7 B8 B9 BA
    {N, D, D, N}, {D, N, D, N}, {D, N, S, N}, {S, N, D, N},  // BB BC BD BE
    {N, S, S, N}, {S, N, N, S}, {S, N, S, S}, {N, S, S, S},  // BF C0 C1 C2
    {S, S, N, S}, {N, N, S, S}, {S, S, S, S}, {S, S, N, D},  // C3 C4 C5 C6
    {D, D, N, S}, {D, N, N, D}, {N, D, N, D}, {D, N, D, D},  // C7 C8 C9 CA
    {N, D, D, D}, {D, D, N, D}, {N, N, D, D}, {D, D, D, D},  // CB CC CD CE
    {S, N, D, D}, {D, N, S, S}, {N, S, D, D}, {N, D, S, S},  // CF D0 D1 D2
    {D, N, N, S}, {S, N, N, D}, {N, S, N, D}, {N, D, N, S},  // D3 D4 D5 D6
    {D, D, S, S}, {S, S, D, D}, {S, N, S, N}, {N, S, N, S},  // D7 D8 D9 DA
};
constexpr int kFirstBoxLine = 0xB3;
constexpr int kLastBoxLine = 0xDA;
static_assert(std::size(kBoxArms) == kLastBoxLine - kFirstBoxLine + 1);

constexpr int kCentreColumn = 3;
constexpr int kCentreRow = 7;

enum class Axis { Vertical, Horizontal };

// An arm runs along its axis from a cell edge towards the centre; "across" is
// the other coordinate.
void plot(Cell& cell, Axis axis, int along, int across) {
    if (axis == Axis::Vertical)
        setInk(cell, across, along);
    else
        setInk(cell, along, across);
}

// Draws one arm. `towards` is -1 for the arm that leaves through the top or
// left edge, +1 for bottom or right; `lowSide` and `highSide` are the arms
// across it (left and right of a vertical arm, up and down of a horizontal
// one), `opposite` the arm leaving through the other end of the axis.
void drawArm(Cell& cell, Axis axis, int towards, Line arm, Line lowSide, Line highSide, Line opposite) {
    if (arm == Line::None) return;
    const int centre = axis == Axis::Vertical ? kCentreRow : kCentreColumn;
    const int acrossCentre = axis == Axis::Vertical ? kCentreColumn : kCentreRow;
    const int edge = towards < 0 ? 0 : (axis == Axis::Vertical ? kCellHeight - 1 : kCellWidth - 1);
    const int nearLine = centre + towards;  // the crossing line on this arm's side of the centre
    const int farLine = centre - towards;

    auto drawLine = [&](int across, int end) {
        const int step = towards < 0 ? 1 : -1;
        for (int along = edge;; along += step) {
            plot(cell, axis, along, across);
            if (along == end) break;
        }
    };

    if (arm == Line::Single) {
        int end = centre;
        if (lowSide == Line::Double && highSide == Line::Double)
            end = opposite == Line::Single ? centre : nearLine;  // crosses a double line, or meets it
        else if (lowSide == Line::Double || highSide == Line::Double)
            end = farLine;  // closes the corner or tee of a double line
        drawLine(acrossCentre, end);
        return;
    }
    for (int side : {-1, 1}) {
        const Line sameSide = side < 0 ? lowSide : highSide;
        const Line otherSide = side < 0 ? highSide : lowSide;
        int end = centre;
        if (sameSide == Line::Double)
            end = nearLine;  // the inner corner with that double arm
        else if (opposite == Line::Double)
            end = centre;  // continues into the opposite arm
        else if (otherSide == Line::Double)
            end = farLine;  // the outer corner around a double arm
        drawLine(acrossCentre + side, end);
    }
}

Cell drawBoxLines(const Arms& arms) {
    Cell cell{};
    drawArm(cell, Axis::Vertical, -1, arms.up, arms.left, arms.right, arms.down);
    drawArm(cell, Axis::Vertical, +1, arms.down, arms.left, arms.right, arms.up);
    drawArm(cell, Axis::Horizontal, -1, arms.left, arms.up, arms.down, arms.right);
    drawArm(cell, Axis::Horizontal, +1, arms.right, arms.up, arms.down, arms.left);
    return cell;
}

std::vector<int> edgePositions(Line line, int centre) {
    switch (line) {
    case Line::None: return {};
    case Line::Single: return {centre};
    case Line::Double: return {centre - 1, centre + 1};
    }
    return {};
}

bool rowInkIs(const Cell& cell, int y, const std::vector<int>& columns) {
    for (int x = 0; x < kCellWidth; ++x) {
        bool expected = false;
        for (int c : columns) expected = expected || c == x;
        if (hasInk(cell, x, y) != expected) return false;
    }
    return true;
}

bool columnInkIs(const Cell& cell, int x, const std::vector<int>& rows) {
    for (int y = 0; y < kCellHeight; ++y) {
        bool expected = false;
        for (int r : rows) expected = expected || r == y;
        if (hasInk(cell, x, y) != expected) return false;
    }
    return true;
}

bool joinsAtEdges(const Cell& cell, const Arms& arms) {
    return rowInkIs(cell, 0, edgePositions(arms.up, kCentreColumn)) &&
           rowInkIs(cell, kCellHeight - 1, edgePositions(arms.down, kCentreColumn)) &&
           columnInkIs(cell, 0, edgePositions(arms.left, kCentreRow)) &&
           columnInkIs(cell, kCellWidth - 1, edgePositions(arms.right, kCentreRow));
}

// Light, medium and dark shade: two alternating rows each.
constexpr std::uint8_t kShadeRows[3][2] = {{0x88, 0x22}, {0xAA, 0x55}, {0xEE, 0xBB}};

bool isShadeLike(const Cell& cell, int level) {
    const int targetPixels = kCellWidth * kCellHeight * (level + 1) / 4;
    int pixels = 0;
    for (std::uint8_t row : cell) {
        if (row == 0x00 || row == 0xFF) return false;  // a shade has ink and gaps on every row
        pixels += std::popcount(row);
    }
    return std::abs(pixels - targetPixels) <= kCellWidth;
}

Cell drawBlock(int code) {
    Cell cell{};
    for (int y = 0; y < kCellHeight; ++y) {
        switch (code) {
        case 0xDB: cell[y] = 0xFF; break;                                  // full block
        case 0xDC: cell[y] = y >= kCellHeight / 2 ? 0xFF : 0x00; break;    // lower half
        case 0xDD: cell[y] = 0xF0; break;                                  // left half
        case 0xDE: cell[y] = 0x0F; break;                                  // right half
        case 0xDF: cell[y] = y < kCellHeight / 2 ? 0xFF : 0x00; break;     // upper half
        default: assert(false && "not a block");
        }
    }
    return cell;
}

}  // namespace

bool drawsLikePc(const Cell& cell, int code) {
    assert(isBlockGraphic(code) && "not a block graphic");
    if (code < kFirstBoxLine) return isShadeLike(cell, code - kFirstBlockGraphic);
    if (code <= kLastBoxLine) return joinsAtEdges(cell, kBoxArms[code - kFirstBoxLine]);
    return cell == drawBlock(code);
}

Cell drawBlockGraphic(int code) {
    assert(isBlockGraphic(code) && "not a block graphic");
    if (code < kFirstBoxLine) {
        const auto& rows = kShadeRows[code - kFirstBlockGraphic];
        Cell cell{};
        for (int y = 0; y < kCellHeight; ++y) cell[y] = rows[y % 2];
        return cell;
    }
    if (code <= kLastBoxLine) return drawBoxLines(kBoxArms[code - kFirstBoxLine]);
    return drawBlock(code);
}

}  // namespace charset
