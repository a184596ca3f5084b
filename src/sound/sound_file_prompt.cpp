#include "sound/sound_file_prompt.h"

#include <cstdint>
#include <string>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/shell_state.h"
#include "sound/dma_playback.h"
#include "sound/wave_file.h"
#include "toolkit/font_renderer.h"

namespace {

constexpr std::int16_t kInputColour = 5;
// Text cells: row 17 for the name, 18 for the question; column 23 is x 176,
// just inside the panel.
constexpr std::int16_t kNameRow = 17;
constexpr std::int16_t kQuestionRow = 18;
constexpr std::int16_t kFieldColumn = 23;
// The bars over rows 19 and 20, and the rows of a refused name's message.
constexpr std::int16_t kBarRow = 19;
constexpr std::int16_t kProblemRow = 21;

constexpr char kSolidBlock = static_cast<char>(219);

enum class SoundFileCheck { Playable, Missing, NotPlayable };

const char* TitleOf(EventSound sound) {
    return sound == EventSound::Start ? "Starting Tessarin" : "Quiting Tessarin";
}

void DrawPanel(EventSound sound) {
    FillBox(175, 232, 575, 395, 0);
    FillBox(177, 234, 573, 252, ColourScheme.titleBar);
    DrawText(TitleOf(sound), 180, 234, ColourScheme.titleText, kPlumeFont, 1);
}

std::string AskName() {
    SetTextCursor(kNameRow, kFieldColumn);
    // 31 blank cells with the extension after them.
    PrintText(std::string(31, ' ') + ".WAV", LineEnd::Yes);
    SetTextCursor(kNameRow, kFieldColumn);
    SetTextColour(kInputColour);
    return InputText("");
}

std::string AskAnswer() {
    SetTextCursor(kQuestionRow, kFieldColumn);
    PrintText(std::string(35, ' '), LineEnd::No);
    SetTextCursor(kQuestionRow, kFieldColumn);
    SetTextColour(kInputColour);
    return InputText("Is this OK Yes/No/Cancel (Y/N/C)? ");
}

// The sound file a name stands for: in the installation folder, so a name
// that holds a path of its own names none.
std::string SoundFileOf(const std::string& name) { return HomeDir + name + ".WAV"; }

SoundFileCheck CheckSoundFile(const std::string& name) {
    if (name.find_first_of("\\/:") != std::string::npos) return SoundFileCheck::Missing;
    const std::string file = SoundFileOf(name);
    // Checked first: reading the header of a missing file would create it.
    if (!FileExists(file)) return SoundFileCheck::Missing;
    return IsPlayableWave(ReadWaveHeader(file)) ? SoundFileCheck::Playable : SoundFileCheck::NotPlayable;
}

// Two lines inside the panel, below the question; the next asking draws the
// panel over them.
void TellProblem(SoundFileCheck problem) {
    SetTextColour(kInputColour);
    SetTextCursor(kProblemRow, kFieldColumn);
    PrintText(problem == SoundFileCheck::Missing ? "There is no sound file of that name."
                                                 : "That file is not an 8-bit WAV sound.",
              LineEnd::No);
    SetTextCursor(CheckedInteger(kProblemRow + 1L), kFieldColumn);
    PrintText("Press a key to try again.", LineEnd::No);
    // WaitForKey also ends when the clock is due; the clock is drawn then.
    do {
        WaitForKey();
    } while (ReadKey().empty());
}

// The two bars of solid blocks in the desktop colour wipe out whatever the
// text input left on rows 19 and 20.
void WipeInputRows() {
    const std::string bar(51, kSolidBlock);
    SetTextCursor(kBarRow, 1);
    SetTextColour(ColourScheme.desktop);
    PrintText(bar, LineEnd::Yes);
    SetTextColour(ColourScheme.desktop);
    PrintText(bar, LineEnd::Yes);
}

}  // namespace

PromptOutcome SoundFilePrompt(EventSound sound) {
    for (;;) {
        DrawPanel(sound);
        const std::string name = AskName();
        const std::string answer = AskAnswer();
        if (answer == "y" || answer == "Y") {
            if (!name.empty()) {
                const SoundFileCheck check = CheckSoundFile(name);
                if (check != SoundFileCheck::Playable) {
                    TellProblem(check);
                    continue;
                }
                ReplaceFile(SoundFileOf(name), EventSoundFile(sound));
            }
            WipeInputRows();
            return PromptOutcome::Confirmed;
        }
        if (answer == "c" || answer == "C") {
            FillBox(175, 232, 575, 395, ColourScheme.desktop);
            FillBox(177, 234, 573, 252, ColourScheme.desktop);
            return PromptOutcome::Cancelled;
        }
    }
}
