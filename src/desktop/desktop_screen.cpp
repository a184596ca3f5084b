/*
 * Draws the desktop and tests it for presses with the same calls: the shared DrawMode decides
 * which of the two a button call does. The three entries prepare mouse and screen in their own
 * ways and meet in BuildDesktop, which draws once, switches to testing and picks the next Screen.
 * Presses are passed on in PressedButtonId and MenuRequest, not in return values.
 */
#include "desktop/desktop_screen.h"

#include "desktop/button_ids.h"
#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/shell_state.h"
#include "toolkit/bevel.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

// A desktop button in the scheme's colours, caption 3 pixels up.
void DesktopButton(std::int16_t left, std::int16_t top, std::int16_t height, std::int16_t width,
                   const std::string& caption, std::int16_t captionDx, std::int16_t mode, std::int16_t buttonId) {
    DrawSchemeButton(left, top, height, width, caption, captionDx, mode, buttonId);
}

}  // namespace

void DrawStartMenuEntries() {
    DesktopButton(1, 380, 20, 100, "Sound settings", -15, DrawMode, kSoundSettingsButtonId);
    MenuRequest = 0;
    DesktopButton(1, 405, 20, 100, "Bla bla bla", -13, DrawMode, kTuneButtonId);
    MenuRequest = 0;
    DesktopButton(1, 430, 20, 100, "Quit", -11, DrawMode, kQuitButtonId);
    MenuRequest = 0;
}

void DrawDesktop() {
    for (std::int16_t slot = 1; slot <= 40; ++slot) {
        if (!LinkTable[slot].used) continue;
        // Slot 12, for example, stands at x 161, y 50 and has the id 20.
        DesktopButton(SlotLeft(slot), SlotTop(slot), kSlotHeight, kSlotWidth, LinkTable[slot].caption, -15, DrawMode,
                      LinkButtonId(slot));
    }
    // Skipped while the menu is closed, so its entries cannot take a press where they are not
    // shown.
    if (MenuOpen == 1) DrawStartMenuEntries();
    DesktopButton(1, 455, 23, 100, "Start", -10, DrawMode, kStartButtonId);
    // Must follow the menu entries, because drawing them clears MenuRequest and would wipe out
    // this request.
    if (PressedButtonId == kStartButtonId) MenuRequest = 1;
    if (DrawMode == 1) DrawClock();
}

void DrawBars() {
    // The box in colour 0 is one pixel larger on each side than the face drawn over it, which
    // leaves a thin frame.
    FillBox(1, 1, 639, 21, 0);
    FillBox(2, 2, 638, 20, ColourScheme.face);
    DrawLine(2, 2, 640, 2, ColourScheme.light);
    DrawLine(2, 2, 2, 20, ColourScheme.light);
    DrawLine(638, 20, 638, 2, ColourScheme.shadow);
    DrawLine(638, 20, 2, 20, ColourScheme.shadow);
    DrawText("T e s s a r i n   2 0 0 0", 225, 2, 5, kPlumeFont, 0);
    FillBox(104, 454, 597, 479, 0);
    FillBox(105, 455, 596, 478, ColourScheme.face);
    DrawBevel(105, 455, 596, 478, ColourScheme.light, ColourScheme.shadow);
    DrawText("Tessarin 2000", 110, 458, 5, kPlumeFont, 0);
}

void DrawClock() {
    // The first five characters, such as "14:37" of "14:37:05".
    const std::string hoursAndMinutes = TimeOfDay().substr(0, 5);
    // Passes mode 1 and not DrawMode: the minute event can call this while DrawMode is 0, and the
    // clock must still be drawn.
    DesktopButton(600, 455, 23, 40, hoursAndMinutes, -4, 1, kClockButtonId);
}

namespace {

// Steps shared by the entries: draw the buttons, arm the minute event, and
// go on to the main loop, or to the start menu when a press is pending.
Screen BuildDesktop() {
    DrawMode = 1;
    DrawDesktop();
    DrawMode = 0;
    StartMinuteTimer(DrawClock);
    // A press still recorded here leads to the start menu, and the bars are not drawn on that
    // path.
    if (PressedButtonId == 0) {
        DrawBars();
        return Screen::MainLoop;
    }
    return Screen::OpenStartMenu;
}

}  // namespace

Screen ShowDesktop() {
    MouseCommand("Init");
    MouseCommand("Show");
    return BuildDesktop();
}

Screen ResumeAfterProgram() {
    // Only the exact words are commands: this resets the driver.
    MouseCommand("show");
    SetScreenMode(ScreenMode::LowResolutionMode);
    SetScreenMode(ScreenMode::GraphicsMode);
    FloodFill(1, 1, ColourScheme.desktop, ColourScheme.desktop);
    return ShowDesktop();
}

Screen ReturnToDesktop() {
    MouseCommand("Hide");
    ClearScreen();
    FloodFill(250, 5, ColourScheme.desktop, ColourScheme.desktop);
    MouseCommand("Show");
    return BuildDesktop();
}
