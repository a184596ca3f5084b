#include "sound/sound_file_prompt.h"

#include <cstdint>
#include <string>
#include <vector>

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
// Columns 23 to 71 lie inside the panel.
constexpr std::size_t kProblemWidth = 49;

constexpr char kSolidBlock = static_cast<char>(219);

enum class SoundFileCheck { Playable, Missing, NotASound, RateNotPlayable };

// What a refused name's message says: the file, and why.
struct SoundFileProblem {
    SoundFileCheck check = SoundFileCheck::Playable;
    WaveInfo info;  // for a rate the card cannot play
};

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

SoundFileProblem CheckSoundFile(const std::string& name) {
    if (name.find_first_of("\\/:") != std::string::npos) return {SoundFileCheck::Missing, {}};
    const std::string file = SoundFileOf(name);
    // Checked first: reading the header of a missing file would create it,
    // and a FIFO or a device is no sound (reading one would end the shell).
    switch (FileKindOf(file)) {
        case FileKind::None: return {SoundFileCheck::Missing, {}};
        case FileKind::Other: return {SoundFileCheck::NotASound, {}};
        case FileKind::Ordinary: break;
    }
    const WaveInfo info = ReadWaveHeader(file);
    if (IsPlayableWave(info)) return {SoundFileCheck::Playable, info};
    // A header without channels has no rate to speak of.
    const bool rateOnly = info.valid && info.channels >= 1;
    return {rateOnly ? SoundFileCheck::RateNotPlayable : SoundFileCheck::NotASound, info};
}

// The lines of a refused name's message, each at most kProblemWidth
// characters so that it stays inside the panel.
std::vector<std::string> ProblemLines(const std::string& name, const SoundFileProblem& problem) {
    std::string file = name + ".WAV";
    if (file.size() > kProblemWidth) file = file.substr(0, kProblemWidth - 3) + "...";
    switch (problem.check) {
        case SoundFileCheck::Missing: return {file, "There is no sound file of that name."};
        case SoundFileCheck::NotASound: return {file, "That file is not an 8-bit WAV sound."};
        case SoundFileCheck::RateNotPlayable: {
            const std::int16_t channels = problem.info.channels;
            const RateRange rates = PlayableRates(channels);
            const std::string how = channels == 1   ? "mono"
                                    : channels == 2 ? "in stereo"
                                                    : "with " + std::to_string(channels) + " channels";
            return {file, "The card cannot play its rate, " + std::to_string(problem.info.sampleRate) + " Hz;",
                    "it plays " + how + " at " + std::to_string(rates.lowestHz) + " to " +
                        std::to_string(rates.highestHz) + " Hz."};
        }
        case SoundFileCheck::Playable: break;
    }
    return {};
}

// The message inside the panel, below the question; the next asking draws
// the panel over it.
void TellProblem(const std::string& name, const SoundFileProblem& problem) {
    SetTextColour(kInputColour);
    std::int16_t row = kProblemRow;
    for (const std::string& line : ProblemLines(name, problem)) {
        SetTextCursor(row, kFieldColumn);
        PrintText(line.substr(0, kProblemWidth), LineEnd::No);
        row = CheckedInteger(row + 1L);
    }
    SetTextCursor(row, kFieldColumn);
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
                const SoundFileProblem problem = CheckSoundFile(name);
                if (problem.check != SoundFileCheck::Playable) {
                    TellProblem(name, problem);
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
