#pragma once
// The window's input on its way into the machine: each key, Ctrl+Break and
// change of the mouse reaches the machine's front and, while a recording is
// made, the recording too, at the machine time it arrived.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "machine/host_front.h"
#include "machine/keyboard.h"
#include "machine/machine_time.h"

namespace host {

class InputRecorder;

class RecordedInput {
public:
    // `now` is the host's machine time.
    explicit RecordedInput(std::function<machine::Nanoseconds()> now);
    ~RecordedInput();
    RecordedInput(const RecordedInput&) = delete;
    RecordedInput& operator=(const RecordedInput&) = delete;

    // Input goes to `front` from now on; to `recordFile` as well unless it
    // is empty (throws HostFailure when it cannot be written).
    void start(machine::HostFront& front, const std::string& recordFile, double timeOfDayAtStart);

    void pressKey(machine::Key key);
    void pressCtrlBreak();
    // The pointer at (x, y) in screen pixels with the buttons `buttons` (a
    // bit a machine::MouseButton) down.
    void pointer(int x, int y, std::uint16_t buttons);
    // A screenshot the replay takes too, into its own folder.
    void screenshot(const std::string& fileName);
    // The session ends: the recording takes its name.
    void end();

private:
    std::function<machine::Nanoseconds()> now_;
    machine::HostFront* front_ = nullptr;
    std::unique_ptr<InputRecorder> recorder_;
};

}  // namespace host
