#pragma once
// Writes what the user does in the window as a headless script: pointer
// moves, buttons, keys and Ctrl+Break, each after a wait that puts it at
// the machine time it reached the machine, under a clock line with the
// time of day the session started at. `--script` replays it headless.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/system/replaced_file.h"
#include "machine/host_front.h"
#include "machine/keyboard.h"
#include "machine/machine_time.h"

namespace host {

class InputRecorder {
public:
    // Throws HostFailure when the file cannot be written.
    InputRecorder(const std::filesystem::path& file, double timeOfDayAtStart);

    void key(machine::Nanoseconds at, machine::Key key);
    void ctrlBreak(machine::Nanoseconds at);
    // Only a change of the pointer or of a button is written.
    void pointer(machine::Nanoseconds at, int x, int y);
    void button(machine::Nanoseconds at, machine::MouseButton button, bool down);
    void screenshot(machine::Nanoseconds at, const std::string& file);
    // The session ended: a last wait to its end, then quit; the recording
    // then takes its name (until then the earlier file of that name stays).
    void end(machine::Nanoseconds at);

private:
    void write(machine::Nanoseconds at, const std::string& command);
    void put(const std::string& text);

    std::filesystem::path file_;
    ReplacedFile place_;
    std::FILE* out_ = nullptr;  // the place's stream, until the end
    long long writtenMicroseconds_ = 0;  // machine time the script has reached
    int x_ = -1;
    int y_ = -1;
    std::uint16_t buttons_ = 0;
    bool ended_ = false;
};

}  // namespace host
