#include "shared/shell_state.h"

std::string HomeDir;
std::array<LinkSlot, 41> LinkTable;
Colours ColourScheme;
std::string SoundDevice;

std::int16_t PressedButtonId = 0;
std::int16_t PressedBoxId = 0;
std::int16_t DrawMode = 0;
std::int16_t MouseX = 0;
std::int16_t MouseY = 0;
std::int16_t MouseLeft = 0;
std::int16_t MenuOpen = 0;
std::int16_t MenuRequest = 0;
