/*
 * Turns the host's calls into device state: a button press or release becomes a new button mask
 * for the mouse driver, and a quit becomes a flag and a counted change. In the other direction it
 * gathers display and pointer state into one Frame, and frameShown then clears the display's dirty
 * record.
 */
#include "machine/machine.h"

namespace machine {

void Machine::pressButton(MouseButton button) {
    mouse.setButtons(static_cast<std::uint16_t>(mouse.buttons() | static_cast<std::uint16_t>(button)));
}

void Machine::releaseButton(MouseButton button) {
    mouse.setButtons(static_cast<std::uint16_t>(mouse.buttons() & ~static_cast<std::uint16_t>(button)));
}

void Machine::requestQuit() {
    // A repeated request is not counted again, so inputGeneration moves once per quit until
    // clearQuitRequest resets the flag.
    if (quitRequested_) return;
    quitRequested_ = true;
    changes.note(Change::Quit);
}

// Each part only ever counts up, so the sum moves when any of them does.
std::uint64_t Machine::inputGeneration() const {
    return changes.count(Change::Key) + changes.count(Change::Pointer) + changes.count(Change::Quit);
}

Frame Machine::frame() const {
    Frame frame;
    frame.mode = vga.mode();
    frame.generation = changes.count(Change::Screen);
    frame.width = vga.width();
    frame.height = vga.height();
    frame.pixels = vga.pixels();
    frame.cells = vga.cells();
    frame.columns = vga.textColumns();
    frame.text = vga.textLook();
    frame.palette = vga.palette();
    frame.characterSet = kCharacterSet;
    // The address of the display's own record, not a copy, so the frame must not outlive the
    // machine.
    frame.changes = &vga.dirty();
    frame.pointer = {mouse.pointerVisible(), mouse.x(), mouse.y(), &mouse.pointerShape()};
    return frame;
}

void Machine::frameShown() { vga.clearDirty(); }

void Machine::attachAudio(AudioOut* out) {
    audio.attach(out);
}

}  // namespace machine
