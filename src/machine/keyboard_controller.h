#pragma once
// The keyboard controller at ports 60h (data) and 64h (status and commands)
// with its keyboard on IRQ 1. The host's keys become scan codes of set 1, a
// make and a break code each, with Shift, Ctrl or Alt pressed around the ones
// that need it; the codes go out one at a time, each with an interrupt, the
// next a moment after a program has read the one before.
//
// Every code keeps the key the host meant beside it (dataKey), so that the
// BIOS puts exactly that character into its buffer, while a program that
// reads port 60h sees the scan codes a real keyboard sends.
//
// It exists only while a DOS program runs: made, it claims its ports;
// destroyed, it gives them back and cancels its events.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"
#include "machine/keyboard.h"
#include "machine/machine_time.h"
#include "machine/poll_count.h"
#include "machine/scheduler.h"

namespace machine {

class KeyboardController {
public:
    using Clock = std::function<Nanoseconds()>;
    // The A20 line that command D1h sets.
    using A20Line = std::function<void(bool enabled)>;
    static constexpr int kIrqLine = 1;
    static constexpr std::uint16_t kDataPort = 0x60;
    static constexpr std::uint16_t kStatusPort = 0x64;
    // How long after a read the next code arrives: about a byte's time on
    // the keyboard's wire.
    static constexpr Nanoseconds kCodeGap = 1'000'000;

    KeyboardController(IoBus& io, Scheduler& scheduler, InterruptController& interrupts, Clock clock, A20Line a20);
    ~KeyboardController();
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    // A key typed: its make and break codes, and the modifiers it needs.
    void type(Key key);
    // Ctrl+Break: Ctrl, then E0 46 E0 C6, then Ctrl released.
    void typeCtrlBreak();
    // Takes what the host typed from the machine's keyboard buffer, a key at
    // a time once the codes before it have gone out; the rest waits there.
    void takeFrom(Keyboard& keyboard);
    // No code is waiting to go out.
    bool drained() const { return queue_.empty(); }

    // Port 60h read: the code in the output buffer, which it then empties.
    std::uint8_t readData();
    // The key the code in the output buffer belongs to: only a make code
    // that brings a character or a key of its own has one.
    std::optional<Key> dataKey() const { return dataKey_; }
    bool outputFull() const { return outputFull_; }
    // Where the program's reads of ports 60h and 64h count as polls: one of
    // 60h that takes no new code, one of 64h that finds the status as the
    // last found it, found nothing new. Null: they count nowhere.
    void countPolls(PollCount* polls) { polls_ = polls; }

    // The set-1 make code of a key's scan code (the BIOS's F11 and F12, 85h
    // and 86h, are 57h and 58h on the wire), and the key a character comes
    // from on a US keyboard, with whether it needs Shift.
    static std::uint8_t makeCodeOf(std::uint8_t biosScanCode);
    struct Typing {
        std::uint8_t scanCode;
        bool shift;
    };
    static std::optional<Typing> typingOf(std::uint8_t character);

private:
    struct Code {
        std::uint8_t value;
        std::optional<Key> key;
    };
    std::uint8_t readStatus() const;
    // The ports as the program reads them, counted as polls.
    std::uint8_t pollData();
    std::uint8_t pollStatus();
    void writeData(std::uint8_t value);
    void writeCommand(std::uint8_t value);
    void answerKeyboard(std::uint8_t command);
    void enqueue(std::uint8_t value, std::optional<Key> key = std::nullopt);
    // A controller's own answer, ahead of the keyboard's codes and without an interrupt.
    void answer(std::uint8_t value);
    void deliver();
    void scheduleDelivery(Nanoseconds at);

    Scheduler& scheduler_;
    InterruptController& interrupts_;
    Clock clock_;
    A20Line a20_;
    std::deque<Code> queue_;
    std::uint8_t data_ = 0;
    std::optional<Key> dataKey_;
    bool outputFull_ = false;
    bool lastWriteCommand_ = false;
    // The command whose data byte port 60h takes next (D1h, 60h), or a
    // keyboard command waiting for its argument (EDh, F3h); 0 for none.
    std::uint8_t pendingController_ = 0;
    std::uint8_t pendingKeyboard_ = 0;
    bool a20Enabled_ = false;
    std::uint8_t commandByte_ = 0x45;
    Scheduler::EventId deliveryEvent_ = 0;
    PollCount* polls_ = nullptr;
    // The status as the program last read it; 0 (never a status) before its first read.
    std::uint8_t lastStatus_ = 0;
    // Last, so the ports are given back before the state they reach goes.
    PortClaim dataPort_;
    PortClaim statusPort_;
};

}  // namespace machine
