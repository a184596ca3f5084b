#pragma once
// The option box: a captionless sunken square with the calling protocol of
// DrawButton. A press is recorded in PressedBoxId, not in PressedButtonId.
#include <cstdint>
#include <string>

// The parameters are DrawButton's; caption, captionDx, captionDy,
// captionColour and captionGap are accepted and not used.
void DrawOptionBox(std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
                   std::int16_t faceColour, std::int16_t upperEdgeColour, std::int16_t lowerEdgeColour,
                   const std::string& caption, std::int16_t leftDown, std::int16_t captionDx, std::int16_t captionDy,
                   std::int16_t captionColour, std::int16_t captionGap, std::int16_t mode, std::int16_t buttonId);
