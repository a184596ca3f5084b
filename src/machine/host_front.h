#pragma once
// The machine as a host sees it. Input goes in through a few named calls,
// the picture and the sound come out; a host reaches nothing else of the
// machine, so a host for tests needs nothing else either.
#include <cstdint>

#include "machine/audio_out.h"
#include "machine/frame.h"
#include "machine/keyboard.h"

namespace machine {

// The driver's button bits.
enum class MouseButton : std::uint16_t { Left = 1, Right = 2 };

class HostFront {
public:
    virtual ~HostFront() = default;

    // A key typed: its character, or character 0 and its scan code.
    virtual void pressKey(Key key) = 0;
    // Whether a key typed now finds room in the keyboard buffer.
    virtual bool keyboardHasRoom() const { return true; }
    virtual void pressCtrlBreak() = 0;
    // The pointer's position in 640 x 480 screen pixels, kept on the screen.
    virtual void movePointer(int x, int y) = 0;
    virtual void pressButton(MouseButton button) = 0;
    virtual void releaseButton(MouseButton button) = 0;
    // The user closed the window, or the script has nothing more to do.
    virtual void requestQuit() = 0;
    // Moves whenever something reaches the machine that a wait for input
    // ends on: a key, Ctrl+Break, the pointer or a button, a first request
    // to quit.
    virtual std::uint64_t inputGeneration() const = 0;

    virtual Frame frame() const = 0;
    // The host shows the frame as it is now: the record of changes starts
    // again from nothing.
    virtual void frameShown() {}
    // Where the machine's sound goes from now on; null for nowhere.
    virtual void attachAudio(AudioOut* out) = 0;
};

}  // namespace machine
