#include "toolkit/button.h"

#include <cmath>

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "toolkit/bevel.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

// One call, by mode, pointer and the caller's leftDown:
//
//   mode  pointer inside,     leftDown  path               PressedButtonId  waits for release
//         left button down
//   0     no                  any       none: returns      untouched        no
//   0     yes                 0         raised             untouched        yes
//   0     yes                 -1        pressed, raised    buttonId         yes (between the looks)
//   1     any                 0         raised             untouched        yes, if the button is down
//   1     any                 -1        pressed, raised    buttonId         yes (between the looks)
//
// The release is awaited by polling the driver; a release outside the
// button does not cancel the press.

namespace {

enum class Look { Raised, Pressed };

void WaitForRelease() {
    std::int16_t x, y, down;
    do {
        MouseStatus(x, y, down);
    } while (down == -1);
}

// Hides the pointer and draws one look; the caller shows the pointer again.
void DrawLook(Look look, std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
              std::int16_t faceColour, std::int16_t upperEdgeColour, std::int16_t lowerEdgeColour,
              const std::string& caption, std::int16_t captionDx, std::int16_t captionDy, std::int16_t captionColour,
              std::int16_t captionGap) {
    const std::int16_t right = CheckedInteger(left + width), bottom = CheckedInteger(top + height);
    const std::int16_t topLeftEdges = look == Look::Raised ? upperEdgeColour : lowerEdgeColour;
    const std::int16_t bottomRightEdges = look == Look::Raised ? lowerEdgeColour : upperEdgeColour;
    MouseCommand("Hide");
    FillBox(CheckedInteger(left - 1), CheckedInteger(top - 1), CheckedInteger(right + 1), CheckedInteger(bottom + 1),
            0);
    FillBox(left, top, right, bottom, faceColour);
    DrawBevel(left, top, right, bottom, topLeftEdges, bottomRightEdges);
    // Halves round to the even neighbour; pressed moves one pixel right and down.
    const double shift = look == Look::Pressed ? 1.0 : 0.0;
    const std::int16_t x = ToInteger(left + width / 5.0 + captionDx + shift);
    const std::int16_t y = ToInteger(top + height / 3.0 - 3 + captionDy + shift);
    DrawText(caption, x, y, captionColour, kPlumeFont, captionGap);
}

}  // namespace

void DrawButton(std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
                std::int16_t faceColour, std::int16_t upperEdgeColour, std::int16_t lowerEdgeColour,
                const std::string& caption, std::int16_t leftDown, std::int16_t captionDx, std::int16_t captionDy,
                std::int16_t captionColour, std::int16_t captionGap, std::int16_t mode, std::int16_t buttonId) {
    std::int16_t x, y, down;
    MouseStatus(x, y, down);
    if (mode != 1) {
        const bool inside = left < x && x < left + width && top < y && y < top + height;
        if (!inside || down != -1) return;
    }
    if (leftDown == -1) {
        DrawLook(Look::Pressed, left, top, height, width, faceColour, upperEdgeColour, lowerEdgeColour, caption,
                 captionDx, captionDy, captionColour, captionGap);
        // Recorded before the pointer comes back and the release is awaited.
        PressedButtonId = buttonId;
        MouseCommand("Show");
        WaitForRelease();
        DrawLook(Look::Raised, left, top, height, width, faceColour, upperEdgeColour, lowerEdgeColour, caption,
                 captionDx, captionDy, captionColour, captionGap);
        MouseCommand("Show");
        return;
    }
    DrawLook(Look::Raised, left, top, height, width, faceColour, upperEdgeColour, lowerEdgeColour, caption, captionDx,
             captionDy, captionColour, captionGap);
    MouseCommand("Show");
    WaitForRelease();
}

void DrawSchemeButton(std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
                      const std::string& caption, std::int16_t captionDx, std::int16_t mode, std::int16_t buttonId) {
    DrawButton(left, top, height, width, ColourScheme.face, ColourScheme.light, ColourScheme.shadow, caption, MouseLeft,
               captionDx, -3, ColourScheme.buttonText, 0, mode, buttonId);
}
