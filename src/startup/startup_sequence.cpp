/*
 * Builds the shell's state from nothing, at the first start and at a restart alike. The order
 * matters: the fonts and settings files are found through HomeDir, and text is drawn only once its
 * font is loaded.
 */
#include "startup/startup_sequence.h"

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "startup/link_files.h"
#include "startup/settings_files.h"
#include "toolkit/font_renderer.h"

namespace {

void DrawLoadingPanel() {
    FillBox(1, 1, 258, 30, 7);
    DrawLine(1, 1, 1, 30, 15);
    DrawLine(1, 1, 258, 1, 15);
    DrawLine(258, 30, 258, 1, 8);
    DrawLine(258, 30, 1, 30, 8);
    // The sunken trough, its inside x 20-238, y 10-20.
    DrawLine(19, 9, 19, 20, 8);
    DrawLine(19, 9, 238, 9, 8);
    FillBox(239, 21, 239, 9, 15);
    FillBox(239, 21, 19, 21, 15);
    FillBox(20, 10, 238, 20, 7);
}

}  // namespace

Screen RunStartUp() {
    ResetShellState();
    CloseFile();
    SetScreenMode(ScreenMode::GraphicsMode);
    ClearScreen();
    DrawLoadingPanel();
    // A failure report is printed below the panel.
    SetTextCursor(4, 1);

    OpenFile("C:\\DONT-DEL.ETE", 1, FileMode::ForReading);
    // HomeDir is joined to file names as a plain prefix, so this line must end with a path
    // separator.
    HomeDir = ReadLine(1);
    CloseFile(1);

    LoadFont(HomeDir + "Plume.qbf", kPlumeFont);
    LoadFont(HomeDir + "impact.qbf", kImpactFont);
    DrawText("Loading desktop", 1, 31, 15, kPlumeFont, 0);

    // Links come before settings because both use file 1, which LoadSettings leaves open until
    // ApplySettings closes it.
    LoadLinks();
    LoadSettings();
    return ApplySettings();
}
