#include "toolkit/option_box.h"

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "toolkit/bevel.h"
#include "toolkit/mouse.h"

// One call, by mode, pointer and the caller's leftDown:
//
//   mode  pointer inside,     leftDown  draws            PressedBoxId  waits for release
//         left button down
//   0     no                  any       nothing          untouched     no
//   0     yes                 0         the box          untouched     yes
//   0     yes                 -1        the box, twice   buttonId      yes (between the two)
//   1     any                 0         the box          untouched     yes, if the button is down
//   1     any                 -1        the box, twice   buttonId      yes (between the two)
//
// Both looks are the same sunken frame, so a press shows no change; every
// drawing fills the face and so erases a mark drawn in the box before.
// PressedButtonId is never touched.

namespace {

void WaitForRelease() {
    std::int16_t x, y, down;
    do {
        MouseStatus(x, y, down);
    } while (down == -1);
}

// Hides the pointer and draws the face, then the edges left, top, right,
// bottom: dark above and to the left, light below and to the right. No
// black outline. The caller shows the pointer again.
void DrawSunkenBox(std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
                   std::int16_t faceColour, std::int16_t upperEdgeColour, std::int16_t lowerEdgeColour) {
    const std::int16_t right = CheckedInteger(left + width), bottom = CheckedInteger(top + height);
    MouseCommand("Hide");
    FillBox(left, top, right, bottom, faceColour);
    DrawBevel(left, top, right, bottom, lowerEdgeColour, upperEdgeColour);
}

}  // namespace

void DrawOptionBox(std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
                   std::int16_t faceColour, std::int16_t upperEdgeColour, std::int16_t lowerEdgeColour,
                   const std::string& /*caption*/, std::int16_t leftDown, std::int16_t /*captionDx*/,
                   std::int16_t /*captionDy*/, std::int16_t /*captionColour*/, std::int16_t /*captionGap*/,
                   std::int16_t mode, std::int16_t buttonId) {
    std::int16_t x, y, down;
    MouseStatus(x, y, down);
    if (mode != 1) {
        const bool inside = left < x && x < left + width && top < y && y < top + height;
        if (!inside || down != -1) return;
    }
    DrawSunkenBox(left, top, height, width, faceColour, upperEdgeColour, lowerEdgeColour);
    if (leftDown == -1) {
        // Recorded before the pointer comes back and the release is awaited.
        PressedBoxId = buttonId;
        MouseCommand("Show");
        WaitForRelease();
        DrawSunkenBox(left, top, height, width, faceColour, upperEdgeColour, lowerEdgeColour);
        MouseCommand("Show");
        return;
    }
    MouseCommand("Show");
    WaitForRelease();
}
