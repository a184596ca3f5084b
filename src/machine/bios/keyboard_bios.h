#pragma once
// The BIOS's keyboard: INT 09h (IRQ 1) reads the code at port 60h, keeps
// the shift flags at 40:17h and 40:18h and puts the keys into the ring at
// 40:1Eh (head 40:1Ah, tail 40:1Ch, bounds 40:80h and 40:82h); on Ctrl+Break
// it empties the ring, sets bit 7 of 40:71h and raises INT 1Bh. INT 16h
// reads the ring: 00h and 10h wait for a key (the program stays at its INT
// until one comes, nothing blocks), 01h and 11h look, 02h and 12h give the
// shift flags, 05h puts a key in.
//
// Everything lives in the data area, so a program that reads or empties the
// ring itself, or hooks INT 09h and chains on, sees what it expects.
#include <cstdint>
#include <functional>

#include "machine/cpu/processor.h"
#include "machine/io_bus.h"
#include "machine/keyboard_controller.h"

namespace machine::bios {

class KeyboardBios {
public:
    static constexpr std::uint8_t kKeyVector = 0x09;
    static constexpr std::uint8_t kKeyServiceVector = 0x16;
    static constexpr std::uint8_t kBreakVector = 0x1B;

    // `io` takes the end of interrupt.
    KeyboardBios(cpu::Processor& processor, KeyboardController& controller, IoBus& io);
    ~KeyboardBios();
    KeyboardBios(const KeyboardBios&) = delete;
    KeyboardBios& operator=(const KeyboardBios&) = delete;

    // For DOS's console. A key is waiting in the ring (the 0000h that
    // Ctrl+Break leaves there is dropped, as DOS does).
    bool keyReady();
    // The next key, scan code high and character low; only when keyReady().
    std::uint16_t takeKey();
    // Ctrl+C went into the ring, or Ctrl+Break was pressed, since last asked.
    bool takeBreak();

    // Called when INT 16h asks for a key and finds none: whoever runs the
    // processor may let the machine idle until the next input.
    void setIdlePoll(std::function<void()> idlePoll) { idlePoll_ = std::move(idlePoll); }

private:
    void keyInterrupt(cpu::Processor& p);
    void keyService(cpu::Processor& p);
    // Takes one code off the wire; true when it was Ctrl+Break.
    bool handleCode(std::uint8_t code, const std::optional<Key>& key);
    bool handleModifier(std::uint8_t code, bool extended);
    std::uint8_t data(std::uint16_t at) const;
    void setData(std::uint16_t at, std::uint8_t value);
    std::uint16_t dataWord(std::uint16_t at) const;
    void setDataWord(std::uint16_t at, std::uint16_t value);
    bool push(std::uint16_t key);
    // The key at the ring's head, or 0xFFFFFFFF when empty; `take` removes it.
    std::uint32_t peek(bool take);
    void idle();

    cpu::Processor& processor_;
    KeyboardController& controller_;
    IoBus& io_;
    bool breakSeen_ = false;
    std::function<void()> idlePoll_;
};

}  // namespace machine::bios
