/*
 * Hands window input to the machine's front first and then, if a recorder exists, to the
 * recording, stamped with the time read at that moment. start has to come before key and pointer
 * input, because front_ is null until then; screenshot and end use only the recorder.
 */
#include "host/sdl/recorded_input.h"

#include "host/sdl/input_recorder.h"

namespace host {

RecordedInput::RecordedInput(std::function<machine::Nanoseconds()> now) : now_(std::move(now)) {}

// Defined here because the header only forward-declares InputRecorder, which unique_ptr needs
// complete to delete.
RecordedInput::~RecordedInput() = default;

void RecordedInput::start(machine::HostFront& front, const std::string& recordFile, double timeOfDayAtStart) {
    front_ = &front;
    if (!recordFile.empty()) recorder_ = std::make_unique<InputRecorder>(recordFile, timeOfDayAtStart);
}

void RecordedInput::pressKey(machine::Key key) {
    front_->pressKey(key);
    if (recorder_) recorder_->key(now_(), key);
}

void RecordedInput::pressCtrlBreak() {
    front_->pressCtrlBreak();
    if (recorder_) recorder_->ctrlBreak(now_());
}

void RecordedInput::pointer(int x, int y, std::uint16_t buttons) {
    front_->movePointer(x, y);
    if (recorder_) recorder_->pointer(now_(), x, y);
    // Both buttons are passed on at each call, changed or not: with only Left's bit set, Left is
    // pressed and Right released.
    for (machine::MouseButton button : {machine::MouseButton::Left, machine::MouseButton::Right}) {
        const bool down = (buttons & static_cast<std::uint16_t>(button)) != 0;
        if (down) front_->pressButton(button);
        else front_->releaseButton(button);
        if (recorder_) recorder_->button(now_(), button, down);
    }
}

void RecordedInput::screenshot(const std::string& fileName) {
    if (recorder_) recorder_->screenshot(now_(), fileName);
}

void RecordedInput::end() {
    if (recorder_) recorder_->end(now_());
}

}  // namespace host
