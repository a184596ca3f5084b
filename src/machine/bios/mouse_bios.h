#pragma once
// INT 33h for DOS programs, on the machine's mouse driver: reset, show and
// hide (the driver's own functions 0-2), the position and buttons, setting
// the position, the ranges, the motion counters and the program's own
// handler for pointer events.
//
// The host gives the pointer in the 640 x 480 picture; a program gets it in
// its mode's coordinates: 640 x 480 in mode 12h, 640 x 200 in the 200-line
// modes (13h, and the text modes in steps of a cell), whose picture is 400
// lines high in the middle of the 480.
//
// The program's handler is a far routine: between two slices, when the
// pointer or the buttons changed as its mask asks, callHandler enters it
// with AX the events, BX the buttons, CX and DX the position, SI and DI the
// motion; its RETF reaches a stub of ours, which gives the program back
// every register as it was.
//
// Gone, it leaves the shell's pointer as the program found it: shown or
// hidden as before, where the host last put it, and without the clicks the
// program was given.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "machine/cpu/processor.h"
#include "machine/mouse_driver.h"
#include "machine/poll_count.h"

namespace machine::bios {

class MouseBios {
public:
    static constexpr std::uint8_t kVector = 0x33;
    // Where the handler returns to: just past the services' stubs.
    static constexpr std::uint16_t kReturnStubOffset = 0x1300;
    // The events a handler can ask for (CX of function 0Ch).
    enum Event : std::uint16_t { Moved = 1, LeftDown = 2, LeftUp = 4, RightDown = 8, RightUp = 16 };

    MouseBios(cpu::Processor& processor, MouseDriver& driver);
    ~MouseBios();
    MouseBios(const MouseBios&) = delete;
    MouseBios& operator=(const MouseBios&) = delete;

    // The program's handler has events to take and can take them now.
    bool pending();
    // Enters the handler, waking a halted processor as the mouse's
    // interrupt would; false when there is nothing to call or the program
    // is still in the handler.
    bool callHandler(cpu::Processor& p);
    // Told once of each function a program asks for that this driver does
    // not answer, so that whoever runs it can say what the program needed.
    using Unbuilt = std::function<void(std::uint8_t vector, std::uint16_t function)>;
    void setUnbuilt(Unbuilt unbuilt) { unbuilt_ = std::move(unbuilt); }
    // Where function 03h counts as a poll: one that answers the position
    // and buttons it answered last found nothing new. Null: nowhere.
    void countPolls(PollCount* polls) { polls_ = polls; }
    // The position in the program's coordinates.
    int x();
    int y();

private:
    struct Range {
        int low, high;
    };
    void service(cpu::Processor& p);
    void status(cpu::Processor& p);
    void returnFromHandler(cpu::Processor& p);
    void unbuiltFunction(std::uint16_t function);
    void reset();
    std::uint8_t mode() const;
    bool tallMode() const;
    // Follows the host's pointer: its motion, and its place in the program's coordinates.
    void follow();
    Range xRange() const;
    Range yRange() const;
    int toProgramX(int screenX) const;
    int toProgramY(int screenY) const;
    void setPosition(int x, int y);
    // The events since the handler was last told, and taking them.
    std::uint16_t eventsDue();
    void consume(std::uint16_t events);

    cpu::Processor& processor_;
    MouseDriver& driver_;
    int x_ = 0, y_ = 0;
    int screenX_ = 0, screenY_ = 0;
    // The ranges a program set; until it sets them, its mode's whole screen.
    std::optional<Range> xRange_, yRange_;
    int motionX_ = 0, motionY_ = 0;
    // What the handler was last told.
    std::uint16_t handlerButtons_ = 0;
    std::uint16_t dueButtons_ = 0;
    int handlerX_ = 0, handlerY_ = 0;
    std::uint16_t handlerMask_ = 0;
    std::uint16_t handlerSegment_ = 0, handlerOffset_ = 0;
    bool inHandler_ = false;
    cpu::Registers saved_{};
    // The shell's pointer as the program found it, to give back: its hide
    // counter, its last change, and where the host last put it when the
    // program moved it since.
    int shellHideCount_;
    std::uint64_t shellLastChange_;
    bool movedByProgram_ = false;
    int hostX_ = 0, hostY_ = 0;
    Unbuilt unbuilt_;
    PollCount* polls_ = nullptr;
    // Function 03h's last answer: buttons, x and y, 16 bits each; all ones before the first.
    std::uint64_t lastStatus_ = ~std::uint64_t{0};
    std::vector<std::uint16_t> unbuiltSeen_;
};

}  // namespace machine::bios
