#include "dialogs/shutdown_dialog.h"

#include <string>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/key_codes.h"
#include "shared/shell_state.h"
#include "shared/timing.h"
#include "sound/event_sound.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "toolkit/option_box.h"

namespace {

// Button identifiers, and the actions the dialog carries in PressedButtonId
// once a choice is confirmed.
constexpr std::int16_t kYesButtonId = 6;
constexpr std::int16_t kCancelButtonId = 4;
constexpr std::int16_t kSwitchOff = 1;
constexpr std::int16_t kRestartComputer = 2;
constexpr std::int16_t kLeaveShell = 3;
constexpr std::int16_t kRestartShell = 5;

constexpr std::int16_t kBoxLeft = 200;
constexpr std::int16_t kBoxSize = 20;
// Box tops, choices 1 to 4; the third stands between its two text lines.
constexpr std::int16_t kBoxTops[4] = {75, 100, 132, 165};

constexpr std::int16_t kTextLeft = 230;

bool IsChoice(std::int16_t box) { return box >= 1 && box <= 4; }

void DrawChoiceText(std::int16_t choice, std::int16_t colour) {
    switch (choice) {
        case 1: DrawText("Shutdown the computer?", kTextLeft, 75, colour, kPlumeFont, 0); break;
        case 2: DrawText("Restart the computer?", kTextLeft, 100, colour, kPlumeFont, 0); break;
        case 3:
            DrawText("Shutdown the computer", kTextLeft, 125, colour, kPlumeFont, 0);
            DrawText("to MS-DOS/Windows/etc. ?", kTextLeft, 140, colour, kPlumeFont, 0);
            break;
        case 4: DrawText("Restart Tessarin?", kTextLeft, 165, colour, kPlumeFont, 0); break;
        default: break;
    }
}

void DrawWindow() {
    FillBox(175, 32, 495, 240, ColourScheme.dialog);
    FillBox(177, 34, 493, 52, ColourScheme.titleBar);
    DrawText("Do you want to:", 180, 34, ColourScheme.titleText, kPlumeFont, 1);
    for (std::int16_t choice = 1; choice <= 4; ++choice) DrawChoiceText(choice, ColourScheme.dialogText);
}

// The choice is complete on disk (CloseFile synchronises a written file)
// before the quit sound or the power commands can run.
void StoreChoice(std::int16_t choice) {
    OpenFile(HomeDir + "tsx.ini", 1, FileMode::ForWriting);
    WriteLine(1, std::string(1, static_cast<char>('0' + choice)));
    CloseFile(1);
}

// The confirmed line changes colour for half a second: the same glyphs
// are painted again over it.
void FlashChoice(std::int16_t choice) {
    DrawChoiceText(choice, HighlightColour());
    Delay(0.5f);
}

}  // namespace

std::int16_t HighlightColour() {
    return ColourScheme.dialogText == 15 ? 14 : CheckedInteger(ColourScheme.dialogText + 1L);
}

void DrawShutdownControls() {
    for (std::int16_t box = 1; box <= 4; ++box)
        DrawOptionBox(kBoxLeft, kBoxTops[box - 1], kBoxSize, kBoxSize, ColourScheme.boxFace, ColourScheme.boxLight,
                      ColourScheme.boxShadow, "", MouseLeft, 0, -3, ColourScheme.buttonText, 0, DrawMode, box);
    // Drawing a box wipes its face, so the crosses come after the boxes;
    // the face colour erases the mark of an earlier choice.
    if (IsChoice(PressedBoxId)) {
        for (std::int16_t box = 1; box <= 4; ++box)
            DrawCross(kBoxLeft, kBoxTops[box - 1], kBoxSize, kBoxSize, box == PressedBoxId ? 0 : ColourScheme.boxFace);
    }
    DrawSchemeButton(200, 195, 20, 50, "Yes", 0, DrawMode, kYesButtonId);
    DrawSchemeButton(350, 195, 20, 75, "Cancel", -5, DrawMode, kCancelButtonId);
}

void QuitSound() { PlayOnSoundDevice(EventSound::Quit, PlayedFrom::Dialog); }

Screen ShutdownDialog() {
    MouseCommand("Hide");
    ClearScreen();
    // The cleared screen has no other colour to stop the fill.
    FloodFill(250, 5, ColourScheme.desktop);
    DrawWindow();
    MouseCommand("Show");
    DrawMode = 1;
    DrawShutdownControls();
    DrawMode = 0;

    for (;;) {
        PressedButtonId = 0;
        // MouseLeft is from the previous pass, or from the desktop's last one.
        if (MouseLeft == -1) DrawShutdownControls();
        const std::string key = ReadKey();
        if (key == kEscKey) {
            PressedButtonId = kYesButtonId;
        } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') {
            PressedBoxId = static_cast<std::int16_t>(key[0] - '0');
            DrawShutdownControls();
        }
        if (PressedButtonId == kYesButtonId && IsChoice(PressedBoxId)) {
            StoreChoice(PressedBoxId);
            PressedButtonId = PressedBoxId == 4 ? kRestartShell : PressedBoxId;
        }
        MouseStatus(MouseX, MouseY, MouseLeft);

        // The action is fixed here: a clock drawn during the pause below
        // may record its own id in PressedButtonId.
        const std::int16_t action = PressedButtonId;
        switch (action) {
            case kSwitchOff:
            case kRestartComputer:
                FlashChoice(action);
                QuitSound();
                // Should the command come back, the shell ends all the same.
                RunCommand(action == kSwitchOff ? "pc1" : "pc2");
                return Screen::End;
            case kLeaveShell:
                FlashChoice(3);
                QuitSound();
                return Screen::End;
            case kCancelButtonId:
                PressedButtonId = 0;
                return Screen::ReturnToDesktop;
            case kRestartShell:
                FlashChoice(4);
                MouseCommand("Hide");
                return Screen::StartUp;
            default: break;
        }
    }
}
