#include "dialogs/game_runner.h"

#include <cstdint>

#include "platform/dos_services.h"
#include "platform/machine_services.h"

namespace {

// A fixed path, not under HomeDir; the target goes to the current directory.
constexpr const char* kStoredGame = "c:\\tessarin\\spel1.qsx";
constexpr const char* kUnpackedGame = "hetspel.qsx";

// The runner's minute handler. The clock cannot be drawn any more: its font
// is file 2, which the runner closes and then uses for the game, so the
// desktop's handler would fail in the font ("Bad file mode"). The tick the
// desktop armed still comes on time and ends the wait for a key.
void KeepTheClockAsItIs() {}

}  // namespace

void GameRunner() {
    ChangeMinuteHandler(KeepTheClockAsItIs);
    CloseFile(1);
    CloseFile(2);
    OpenFile(kStoredGame, 1, FileMode::ForReading);
    ReadLine(1);  // the header
    OpenFile(kUnpackedGame, 2, FileMode::ForWriting);
    std::int16_t lines = 0;
    while (!AtEndOfFile(1)) {
        WriteLine(2, ReadLine(1));
        // Past 32767 lines this is "Overflow", with the target incomplete.
        lines = CheckedInteger(lines + 1L);
    }
    PrintNumber(lines, LineEnd::No);
    PrintText("regels", LineEnd::Yes);
    WaitForKey();
    ReplaceProgram(kUnpackedGame);
}
