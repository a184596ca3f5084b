/*
 * Turns the codes the keyboard controller delivers into key words in a ring in emulated memory,
 * and answers programs that ask for them. A code goes from keyInterrupt to handleCode, which
 * tracks the E0h prefix, lets handleModifier update the flag bytes, and pushes what is left as a
 * key. keyService takes keys out at the other end, as do keyReady and takeKey for the console. The
 * two sides share the data area, which is read afresh on each access because programs may change
 * it themselves; breakSeen_ alone is kept outside it.
 */
#include "machine/bios/keyboard_bios.h"

#include "machine/bios/bios_data_area.h"
#include "machine/bios/program_calls.h"
#include "machine/bios/service_stubs.h"

namespace machine::bios {

namespace {
using cpu::Processor;

constexpr std::uint16_t kPicCommandPort = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
// Wider than a key word, so no 16-bit value found in the ring, not even FFFFh, can be mistaken for
// "no key".
constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

// 40:17h.
constexpr std::uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
// These four are the locks' states, which change on a press; the bits of the same value in 40:18h
// tell whether the key itself is down.
constexpr std::uint8_t kScrollOn = 0x10, kNumOn = 0x20, kCapsOn = 0x40, kInsertOn = 0x80;
// 40:18h: keys held.
constexpr std::uint8_t kLeftCtrlHeld = 0x01, kLeftAltHeld = 0x02;
constexpr std::uint8_t kScrollHeld = 0x10, kNumHeld = 0x20, kCapsHeld = 0x40, kInsertHeld = 0x80;
// 40:96h: the last code was E0h; right Ctrl and Alt held; an enhanced keyboard.
constexpr std::uint8_t kLastWasE0 = 0x02, kRightCtrlHeld = 0x04, kRightAltHeld = 0x08, kEnhanced = 0x10;
constexpr std::uint8_t kBreakPressed = 0x80;

constexpr std::uint8_t kCtrlC = 0x03;
}  // namespace

KeyboardBios::KeyboardBios(Processor& processor, KeyboardController& controller, IoBus& io)
    : processor_(processor), controller_(controller), io_(io) {
    setData(bda::kShiftFlags, 0);
    setData(bda::kShiftFlags2, 0);
    setData(bda::kKeyboardFlags3, kEnhanced);
    setData(bda::kBreakFlag, 0);
    // Head equal to tail means an empty ring. The end bound is one past the last slot: 1Eh + 32 =
    // 3Eh.
    setDataWord(bda::kKeyBufferHead, bda::kKeyBuffer);
    setDataWord(bda::kKeyBufferTail, bda::kKeyBuffer);
    setDataWord(bda::kKeyBufferStart, bda::kKeyBuffer);
    setDataWord(bda::kKeyBufferEnd, bda::kKeyBuffer + 32);
    processor.setService(
        kKeyVector, [this](Processor& p) { keyInterrupt(p); }, kStubSegment, stubOffset(kKeyVector));
    processor.setService(
        kKeyServiceVector, [this](Processor& p) { keyService(p); }, kStubSegment, stubOffset(kKeyServiceVector));
    // Ctrl+Break is already recorded when this is raised, so the default has nothing to do; the
    // vector is there for a program to hook.
    processor.setService(
        kBreakVector, [](Processor&) {}, kStubSegment, stubOffset(kBreakVector));
}

// The services hold `this`, so they must be gone from the processor before the object is.
KeyboardBios::~KeyboardBios() { dropServices(processor_, {kKeyVector, kKeyServiceVector, kBreakVector}); }

std::uint8_t KeyboardBios::data(std::uint16_t at) const { return processor_.readByte(kDataSegment, at); }
void KeyboardBios::setData(std::uint16_t at, std::uint8_t value) { processor_.writeByte(kDataSegment, at, value); }
std::uint16_t KeyboardBios::dataWord(std::uint16_t at) const { return readWord(processor_, kDataSegment, at); }
// Low byte first, the order in which an x86 program reads a word from the data area.
void KeyboardBios::setDataWord(std::uint16_t at, std::uint16_t value) {
    setData(at, static_cast<std::uint8_t>(value));
    setData(static_cast<std::uint16_t>(at + 1), static_cast<std::uint8_t>(value >> 8));
}

// One slot stays free, since a full ring would otherwise look empty: the 16 slots hold 15 keys.
// With the tail at 3Ch the next place is 3Eh, which is the end and wraps to 1Eh; if the head is
// there too, the key is refused. The word is stored before the tail moves past it.
bool KeyboardBios::push(std::uint16_t key) {
    const std::uint16_t tail = dataWord(bda::kKeyBufferTail);
    auto next = static_cast<std::uint16_t>(tail + 2);
    if (next >= dataWord(bda::kKeyBufferEnd)) next = dataWord(bda::kKeyBufferStart);
    // Full: the key is lost (the PC would beep).
    if (next == dataWord(bda::kKeyBufferHead)) return false;
    setDataWord(tail, key);
    setDataWord(bda::kKeyBufferTail, next);
    return true;
}

std::uint32_t KeyboardBios::peek(bool take) {
    const std::uint16_t head = dataWord(bda::kKeyBufferHead);
    if (head == dataWord(bda::kKeyBufferTail)) return kEmpty;
    const std::uint16_t key = dataWord(head);
    if (take) {
        auto next = static_cast<std::uint16_t>(head + 2);
        if (next >= dataWord(bda::kKeyBufferEnd)) next = dataWord(bda::kKeyBufferStart);
        setDataWord(bda::kKeyBufferHead, next);
    }
    return key;
}

void KeyboardBios::keyInterrupt(Processor& p) {
    const std::uint8_t code = controller_.readData();
    // The key is asked for after the read, so that it goes with the code just taken.
    const bool ctrlBreak = handleCode(code, controller_.dataKey());
    // The end of interrupt goes out before INT 1Bh is raised; a program's break handler may run
    // long or never return, and IRQ 1 would stay blocked meanwhile.
    io_.write(kPicCommandPort, kEndOfInterrupt);
    if (ctrlBreak) raiseInterrupt(p, kKeyVector, kBreakVector);
}

bool KeyboardBios::handleCode(std::uint8_t code, const std::optional<Key>& key) {
    std::uint8_t flags3 = data(bda::kKeyboardFlags3);
    // Taken before the flag is rewritten below: an E0h marks just the one code that follows it.
    const bool extended = flags3 & kLastWasE0;
    setData(bda::kKeyboardFlags3, static_cast<std::uint8_t>(code == 0xE0 ? flags3 | kLastWasE0 : flags3 & ~kLastWasE0));
    if (code == 0xE0) return false;
    // Ctrl with the extended Scroll Lock (Pause's place) is Ctrl+Break.
    if (code == 0x46 && extended && (data(bda::kShiftFlags) & kCtrl)) {
        // Emptying first leaves room for the 0000h even when the ring was full, and makes it the
        // next word a reader finds.
        setDataWord(bda::kKeyBufferHead, dataWord(bda::kKeyBufferTail));
        setData(bda::kBreakFlag, kBreakPressed);
        push(0x0000);
        breakSeen_ = true;
        return true;
    }
    if (handleModifier(code, extended)) return false;
    // Releases have bit 7 set and put nothing in the ring, nor does a code that comes without a
    // key.
    if (!(code & 0x80) && key) {
        // Scan code 1Eh with character 61h is stored as 1E61h. A Ctrl+C that finds the ring full
        // is lost and does not count as a break.
        if (push(static_cast<std::uint16_t>((key->scanCode << 8) | key->character)) && key->character == kCtrlC)
            breakSeen_ = true;
    }
    return false;
}

// Shift, Ctrl, Alt and the locks; false for any other code.
bool KeyboardBios::handleModifier(std::uint8_t code, bool extended) {
    const bool released = code & 0x80;
    // flags3 is read after handleCode has stored its E0h bit, so writing it back at the end keeps
    // that bit.
    std::uint8_t flags = data(bda::kShiftFlags), held = data(bda::kShiftFlags2), flags3 = data(bda::kKeyboardFlags3);
    const auto apply = [released](std::uint8_t& bits, std::uint8_t bit) {
        bits = static_cast<std::uint8_t>(released ? bits & ~bit : bits | bit);
    };
    // A held key repeats its press code, so the lock flips only when the key was up. Caps Lock:
    // the first 3Ah flips 40h and marks the key held, further 3Ah codes change nothing, and BAh
    // clears the held bit and leaves the lock as it is.
    const auto toggle = [&](std::uint8_t on, std::uint8_t heldBit) {
        if (!released && !(held & heldBit)) flags ^= on;
        apply(held, heldBit);
    };
    switch (code & 0x7F) {
        case 0x2A:
        case 0x36:
            // E0 2A and E0 36 are the keyboard's own shifts around grey keys.
            if (!extended) apply(flags, (code & 0x7F) == 0x2A ? kLeftShift : kRightShift);
            break;
        case 0x1D:
            apply(extended ? flags3 : held, extended ? kRightCtrlHeld : kLeftCtrlHeld);
            break;
        case 0x38:
            apply(extended ? flags3 : held, extended ? kRightAltHeld : kLeftAltHeld);
            break;
        case 0x3A:
            toggle(kCapsOn, kCapsHeld);
            break;
        case 0x45:
            toggle(kNumOn, kNumHeld);
            break;
        case 0x46:
            toggle(kScrollOn, kScrollHeld);
            break;
        case 0x52:
            // Insert toggles and still goes into the ring.
            toggle(kInsertOn, kInsertHeld);
            setData(bda::kShiftFlags, flags);
            setData(bda::kShiftFlags2, held);
            // False sends the code on to the push in handleCode, so the flags have to be stored
            // here, ahead of the common end.
            return false;
        default:
            return false;
    }
    // Ctrl and Alt are on while either of their keys is held.
    flags = static_cast<std::uint8_t>(flags & ~(kCtrl | kAlt));
    // With both Ctrl keys down, releasing the left one clears its bit in `held`, but the right
    // one's bit in flags3 keeps kCtrl on.
    if ((held & kLeftCtrlHeld) || (flags3 & kRightCtrlHeld)) flags |= kCtrl;
    if ((held & kLeftAltHeld) || (flags3 & kRightAltHeld)) flags |= kAlt;
    setData(bda::kShiftFlags, flags);
    setData(bda::kShiftFlags2, held);
    setData(bda::kKeyboardFlags3, flags3);
    return true;
}

void KeyboardBios::keyService(Processor& p) {
    const auto function = static_cast<std::uint8_t>(p.reg(cpu::AX) >> 8);
    // The older functions know no enhanced keys: their E0h character is 0.
    const auto plain = [function](std::uint32_t key) {
        // 48E0h becomes 4800h. A word 00E0h stays as it is: with no scan code, E0h is a character
        // in its own right.
        if (function < 0x10 && (key & 0xFF) == 0xE0 && (key >> 8) != 0) key &= 0xFF00;
        return static_cast<std::uint16_t>(key);
    };
    switch (function) {
        case 0x00:
        case 0x10: {
            const std::uint32_t key = peek(true);
            if (key == kEmpty) {
                // No answer is put in AX yet: the program stays at its INT, and the request is
                // tried again until a key has come.
                p.waitInService();
                return idle();
            }
            return p.setReg(cpu::AX, plain(key));
        }
        case 0x01:
        case 0x11: {
            const std::uint32_t key = peek(false);
            // ZF tells the caller whether a key waits. The key stays in the ring, and AX is left
            // alone when there is none.
            setFlag(p, cpu::flag::ZF, key == kEmpty);
            if (key == kEmpty) return idle();
            return p.setReg(cpu::AX, plain(key));
        }
        case 0x02:
            return p.setReg(cpu::AX, static_cast<std::uint16_t>((p.reg(cpu::AX) & 0xFF00) | data(bda::kShiftFlags)));
        case 0x12: {
            const std::uint8_t held = data(bda::kShiftFlags2), flags3 = data(bda::kKeyboardFlags3);
            // 70h picks the held bits of Scroll, Num and Caps Lock. Left Ctrl and Alt come from
            // 40:18h, the right ones from 40:96h, and their bits do not overlap: Caps Lock and
            // right Ctrl held give 40h | 04h = 44h in AH.
            const auto ah = static_cast<std::uint8_t>((held & (kLeftCtrlHeld | kLeftAltHeld | 0x70)) |
                                                      (flags3 & (kRightCtrlHeld | kRightAltHeld)));
            return p.setReg(cpu::AX, static_cast<std::uint16_t>((ah << 8) | data(bda::kShiftFlags)));
        }
        case 0x05:
            // AL 0: stored; 1: the ring is full.
            return p.setReg(cpu::AX, push(p.reg(cpu::CX)) ? 0 : 1);
        default:
            // 03h (the repeat rate) and the rest: nothing to do.
            return;
    }
}

void KeyboardBios::idle() {
    // The poll is optional, and calling an empty std::function would throw.
    if (idlePoll_) idlePoll_();
}

bool KeyboardBios::keyReady() {
    // Ctrl+Break's 0000h is no key for DOS. At most a ring's worth: a
    // program may have left the ring's bounds where taking never moves on.
    for (int i = 0; i < 16 && peek(false) == 0x0000; ++i) peek(true);
    // Looked at again because the loop may have stopped at its limit with a 0000h still at the
    // head.
    const std::uint32_t key = peek(false);
    return key != kEmpty && key != 0x0000;
}

std::uint16_t KeyboardBios::takeKey() {
    // Zero can stand for "nothing", since keyReady never accepts a 0000h as a key.
    if (!keyReady()) return 0;
    return static_cast<std::uint16_t>(peek(true));
}

bool KeyboardBios::takeBreak() {
    // Asking clears the mark, so a break is reported once, however many came since the last call.
    const bool seen = breakSeen_;
    breakSeen_ = false;
    return seen;
}

}  // namespace machine::bios
