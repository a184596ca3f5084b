#pragma once
// The shell's shared state: the handful of values its screens communicate
// through. Integers are 16-bit; truth values kept in integers are -1 / 0.
#include <array>
#include <cstdint>
#include <string>

// One desktop link, read from its link file.
struct LinkSlot {
    bool used = false;
    std::string caption;
    std::string directory;
    std::string command;
};

// The twelve colours of the user interface, palette numbers 0-15.
struct Colours {
    std::int16_t desktop = 0;
    std::int16_t titleBar = 0;
    std::int16_t titleText = 0;
    std::int16_t buttonText = 0;
    std::int16_t face = 0;
    std::int16_t light = 0;
    std::int16_t shadow = 0;
    std::int16_t dialog = 0;
    std::int16_t dialogText = 0;
    std::int16_t boxFace = 0;
    std::int16_t boxLight = 0;
    std::int16_t boxShadow = 0;
};

// Installation directory, ending in a backslash.
extern std::string HomeDir;
// Slots 1 to 40; index 0 is not used.
extern std::array<LinkSlot, 41> LinkTable;
extern Colours ColourScheme;
// "1" speaker player, "2" sound card, anything else no sound.
extern std::string SoundDevice;

extern std::int16_t PressedButtonId;
extern std::int16_t PressedBoxId;
extern std::int16_t DrawMode;
extern std::int16_t MouseX;
extern std::int16_t MouseY;
extern std::int16_t MouseLeft;
extern std::int16_t MenuOpen;
extern std::int16_t MenuRequest;

// The number of the link file LoadLinks reads.
extern std::int16_t LinkCounter;
// Left offset of the loading progress bar's next box, in pixels.
extern std::int16_t ProgressPos;

// What every start and restart of the shell begins with: no pending press,
// the link counter and the progress bar at their start. Nothing else is
// reset; the rest is read again or keeps its value across a restart.
void ResetShellState();
// Every value above as at program start: zero, empty, no links. A fresh
// shell for each test of the screens.
void ClearShellState();

// Font numbers, which are also the numbers of the open font files.
constexpr std::int16_t kPlumeFont = 2;
constexpr std::int16_t kImpactFont = 3;
