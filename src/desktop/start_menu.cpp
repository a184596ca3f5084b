/*
 * Turns a pending MenuRequest into the lasting MenuOpen state, draws the menu entries or else the
 * whole desktop, and goes back to the main loop either way.
 */
#include "desktop/start_menu.h"

#include "desktop/button_ids.h"
#include "desktop/desktop_screen.h"
#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "toolkit/mouse.h"

Screen OpenStartMenu() {
    // The title bar is enclosed by desktop-coloured pixels: this wipes it.
    MouseCommand("Hide");
    FloodFill(250, 5, ColourScheme.desktop, ColourScheme.desktop);
    MouseCommand("Show");
    if (MenuRequest == 1) MenuOpen = 1;
    // The main loop comes back here while MenuRequest is 1, so the request ends once the menu is
    // open.
    if (MenuOpen == 1) MenuRequest = 0;
    if (PressedButtonId == kStartButtonId) PressedButtonId = 0;
    if (MenuOpen == 1) {
        DrawMode = 1;
        DrawStartMenuEntries();
        DrawMode = 0;
        DrawBars();
        return Screen::MainLoop;
    }
    DrawMode = 1;
    DrawDesktop();
    DrawMode = 0;
    PressedButtonId = 0;
    DrawBars();
    return Screen::MainLoop;
}
