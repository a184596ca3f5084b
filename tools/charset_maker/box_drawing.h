#pragma once
// The block graphics of code page 437 (0xB0-0xDF): shades, box-drawing lines
// and blocks, drawn so that neighbouring cells join as on a PC. Single lines
// run through column 3 and row 7; double lines through columns 2 and 4 and
// rows 6 and 8.
#include "cell.h"

namespace charset {

constexpr int kFirstBlockGraphic = 0xB0;
constexpr int kLastBlockGraphic = 0xDF;

inline bool isBlockGraphic(int code) {
    return code >= kFirstBlockGraphic && code <= kLastBlockGraphic;
}

// True when a font's cell for a block graphic may stand: a shade of about the
// right density on every row, a block exactly filling its part of the cell,
// a line character with ink on each cell edge exactly where its lines leave.
bool drawsLikePc(const Cell& cell, int code);

// The cell this tool draws itself for a block graphic.
Cell drawBlockGraphic(int code);

}  // namespace charset
