#pragma once
// What the machine shows at one moment, for a host to draw: the display
// adapter's memory as it is and the pointer the mouse driver shows over it.
// The spans look into the machine and hold until it next changes.
#include <cstdint>
#include <span>

#include "machine/dirty_region.h"
#include "machine/pointer_shape.h"
#include "machine/vga.h"

namespace machine {

struct PointerView {
    bool visible = false;
    // The tip, in the driver's 640 x 480 coordinates whatever the mode.
    int x = 0;
    int y = 0;
    const PointerShape* shape = &kArrowPointer;
};

struct Frame {
    VideoMode mode = VideoMode::Text80x25;
    // Moves with every visible change of the display's memory; the pointer
    // is apart from it.
    std::uint64_t generation = 0;
    // 640 x 480 (the 256-colour mode's 320 x 200 doubled and centred in
    // it), 320 x 200, or 640 x 400 in the text modes.
    int width = 0;
    int height = 0;
    // Graphics modes: a palette index a pixel, rows top to bottom.
    std::span<const std::uint8_t> pixels;
    // Text modes: `columns` x 25 cells, rows top to bottom.
    std::span<const Vga::TextCell> cells;
    int columns = Vga::kTextColumns;
    TextLook text;
    // 16 colours, 256 in the 256-colour mode.
    std::span<const Rgb> palette;
    // The text mode's 8 x 16 glyphs, 16 bytes a character.
    std::span<const std::uint8_t> characterSet;
    // What was written since the host last said it had shown the frame;
    // null where the machine keeps no such record (a host then shows all).
    const DirtyRegion* changes = nullptr;
    PointerView pointer;
};

}  // namespace machine
