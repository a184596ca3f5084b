#include "startup/settings_files.h"

#include <array>
#include <string>

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "sound/event_sound.h"
#include "startup/progress_step.h"
#include "toolkit/font_renderer.h"

namespace {

// The [colours] body as last read: twelve values and the end line. Values
// of a section missing at a restart keep what the previous run read.
std::array<std::string, 13> ColourLines;

void ShowMessage(const std::string& text, std::int16_t x, std::int16_t colour) {
    DrawText(text, x, 31, colour, kPlumeFont, 0);
}

std::int16_t SettingValue(const std::string& line) { return ToInteger(TextToNumber(line)); }

}  // namespace

void LoadSettings() {
    ShowMessage("Loading desktop", 1, 0);
    ShowMessage("Loading system settings:", 1, 15);
    OpenFile(HomeDir + "tessarin.ini", 1, FileMode::ForReading);
    while (!AtEndOfFile(1)) {
        const std::string line = ReadLine(1);
        if (line == "[sound]") {
            ShowMessage("Sound", 165, 15);
            ProgressStep();
            // Pairs of lines until the second of a pair is the end line.
            std::string endLine;
            do {
                SoundDevice = ReadLine(1);
                ProgressStep();
                endLine = ReadLine(1);
                ProgressStep();
            } while (endLine != "[end sound]");
            ShowMessage("Sound", 165, 0);
        }
        if (line == "[colours]") {
            ShowMessage("Colours", 165, 15);
            ProgressStep();
            // Groups of 13 lines until the 13th is the end line.
            do {
                for (std::string& colourLine : ColourLines) {
                    colourLine = ReadLine(1);
                    ProgressStep();
                }
            } while (ColourLines[12] != "[end colours]");
            ShowMessage("Colours", 165, 0);
        }
    }
}

Screen ApplySettings() {
    ShowMessage("Loading system settings:", 1, 0);
    CloseFile(1);
    ShowMessage("Loading color settings", 1, 15);

    std::int16_t* const fields[12] = {
        &ColourScheme.desktop, &ColourScheme.titleBar, &ColourScheme.titleText, &ColourScheme.buttonText,
        &ColourScheme.face,    &ColourScheme.light,    &ColourScheme.shadow,    &ColourScheme.dialog,
        &ColourScheme.dialogText, &ColourScheme.boxFace, &ColourScheme.boxLight, &ColourScheme.boxShadow,
    };
    for (int i = 0; i < 12; ++i) {
        *fields[i] = SettingValue(ColourLines[i]);
        ProgressStep();
    }

    OpenFile(HomeDir + "tsx.ini", 1, FileMode::ForReading);
    ProgressStep();
    const std::string choiceLine = ReadLine(1);
    ProgressStep();
    CloseFile(1);
    const std::int16_t choice = SettingValue(choiceLine);
    ProgressStep();

    ShowMessage("Loading color settings", 1, 0);
    // Passing through the low resolution mode forces a fresh graphics screen.
    SetScreenMode(ScreenMode::LowResolutionMode);
    SetScreenMode(ScreenMode::GraphicsMode);
    PressedBoxId = choice;

    PlayOnSoundDevice(EventSound::Start, PlayedFrom::StartUp);

    FloodFill(1, 1, ColourScheme.desktop, ColourScheme.desktop);
    return Screen::ShowDesktop;
}
