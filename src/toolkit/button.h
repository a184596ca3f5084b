#pragma once
// The push-button: one call both draws it (mode 1) and responds to a press
// (mode 0). The caller learns of a press only through PressedButtonId.
#include <cstdint>
#include <string>

void DrawButton(std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
                std::int16_t faceColour, std::int16_t upperEdgeColour, std::int16_t lowerEdgeColour,
                const std::string& caption, std::int16_t leftDown, std::int16_t captionDx, std::int16_t captionDy,
                std::int16_t captionColour, std::int16_t captionGap, std::int16_t mode, std::int16_t buttonId);

// The screens' button: in the ColourScheme's face, edge and caption colours,
// the caption 3 pixels up, pressed while MouseLeft says the left button is.
void DrawSchemeButton(std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
                      const std::string& caption, std::int16_t captionDx, std::int16_t mode, std::int16_t buttonId);
