/*
 * Holds the arrow as 19 rows of 12 characters; `dot` indexes them unchecked, so each row must keep
 * its full width.
 */
#include "machine/pointer_shape.h"

namespace machine {

const PointerShape kArrowPointer = {{
    "#...........",
    "##..........",
    "#o#.........",
    "#oo#........",
    "#ooo#.......",
    "#oooo#......",
    "#ooooo#.....",
    "#oooooo#....",
    "#ooooooo#...",
    "#oooooooo#..",
    "#ooooooooo#.",
    "#oooooo#####",
    "#ooo#oo#....",
    "#oo##oo#....",
    "#o#..#oo#...",
    "##...#oo#...",
    "#.....#oo#..",
    "......#oo#..",
    ".......##...",
}};

}  // namespace machine
