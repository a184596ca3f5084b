#include "machine/keyboard_controller.h"

#include <string_view>

namespace machine {

namespace {
// Status (port 64h): bit 0 output buffer full, bit 2 the system flag (the
// self-test passed), bit 3 the last write went to 64h, bit 4 keyboard not inhibited.
constexpr std::uint8_t kOutputFull = 0x01;
constexpr std::uint8_t kSystemFlag = 0x04;
constexpr std::uint8_t kLastWasCommand = 0x08;
constexpr std::uint8_t kNotInhibited = 0x10;

// Set-1 codes of the modifiers and the break bit.
constexpr std::uint8_t kLeftShift = 0x2A;
constexpr std::uint8_t kCtrl = 0x1D;
constexpr std::uint8_t kAlt = 0x38;
constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kExtended = 0xE0;
constexpr std::uint8_t kScrollLock = 0x46;

// The keyboard's answers.
constexpr std::uint8_t kAck = 0xFA;
constexpr std::uint8_t kSelfTestPassed = 0xAA;

// The printable characters of a US keyboard in scan code order, without and with Shift.
struct KeyRow {
    std::uint8_t firstScanCode;
    std::string_view plain, shifted;
};
constexpr KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

enum class Modifier { None, Shift, Ctrl, Alt };

bool isLetterKey(std::uint8_t scan) {
    return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32);
}

// The control characters a key makes without Ctrl, and the ones Ctrl makes
// with a key that is not a letter.
struct ControlKey {
    std::uint8_t character, scanCode;
    Modifier modifier;
};
constexpr ControlKey kControlKeys[] = {
    {8, 0x0E, Modifier::None},    {9, 0x0F, Modifier::None},    {13, 0x1C, Modifier::None},
    {27, 0x01, Modifier::None},   {10, 0x1C, Modifier::Ctrl},   {0x1C, 0x2B, Modifier::Ctrl},
    {0x1D, 0x1B, Modifier::Ctrl}, {0x1E, 0x07, Modifier::Ctrl}, {0x1F, 0x0C, Modifier::Ctrl},
};

struct Stroke {
    std::uint8_t make;
    Modifier modifier;
    Key key;  // as the BIOS is to buffer it
};

// A key without a character: the BIOS's scan codes for Shift, Ctrl and Alt
// with the function keys and Alt with a digit come from the plain key.
Stroke strokeWithoutCharacter(Key key) {
    const std::uint8_t s = key.scanCode;
    if (s >= 0x54 && s <= 0x5D) return {static_cast<std::uint8_t>(s - 0x54 + 0x3B), Modifier::Shift, key};
    if (s >= 0x5E && s <= 0x67) return {static_cast<std::uint8_t>(s - 0x5E + 0x3B), Modifier::Ctrl, key};
    if (s >= 0x68 && s <= 0x71) return {static_cast<std::uint8_t>(s - 0x68 + 0x3B), Modifier::Alt, key};
    if (s >= 0x78 && s <= 0x83) return {static_cast<std::uint8_t>(s - 0x78 + 0x02), Modifier::Alt, key};
    if (isLetterKey(s)) return {s, Modifier::Alt, key};
    return {KeyboardController::makeCodeOf(s), Modifier::None, key};
}

Stroke strokeFor(Key key) {
    if (key.character == 0) return strokeWithoutCharacter(key);
    const std::uint8_t c = key.character;
    if (c < 0x20) {
        for (const ControlKey& k : kControlKeys) {
            if (k.character == c && (key.scanCode == 0 || key.scanCode == k.scanCode))
                return {k.scanCode, k.modifier, {c, k.scanCode}};
        }
        // Ctrl with a letter: A is 1, Z is 26.
        if (c >= 1 && c <= 26) {
            const auto letter = KeyboardController::typingOf(static_cast<std::uint8_t>('a' + c - 1));
            const std::uint8_t scan = key.scanCode != 0 ? key.scanCode : letter->scanCode;
            return {KeyboardController::makeCodeOf(scan), Modifier::Ctrl, {c, scan}};
        }
    }
    const auto typing = KeyboardController::typingOf(c);
    if (!typing) {
        // A character no key of the layout makes (code page 437 above 7Fh):
        // the BIOS still gets it, behind a code no key sends.
        return {KeyboardController::makeCodeOf(key.scanCode), Modifier::None, key};
    }
    if (key.scanCode != 0 && key.scanCode != typing->scanCode)
        return {KeyboardController::makeCodeOf(key.scanCode), Modifier::None, key};
    return {typing->scanCode, typing->shift ? Modifier::Shift : Modifier::None, {c, typing->scanCode}};
}

std::uint8_t modifierCode(Modifier m) {
    switch (m) {
        case Modifier::Shift:
            return kLeftShift;
        case Modifier::Ctrl:
            return kCtrl;
        default:
            return kAlt;
    }
}
}  // namespace

KeyboardController::KeyboardController(IoBus& io, Scheduler& scheduler, InterruptController& interrupts, Clock clock,
                                       A20Line a20)
    : scheduler_(scheduler), interrupts_(interrupts), clock_(std::move(clock)), a20_(std::move(a20)) {
    // Two claims: port 61h between them belongs to the timer chip.
    dataPort_ = io.claim(
        kDataPort, 1, [this](std::uint16_t) { return pollData(); },
        [this](std::uint16_t, std::uint8_t value) { writeData(value); });
    statusPort_ = io.claim(
        kStatusPort, 1, [this](std::uint16_t) { return pollStatus(); },
        [this](std::uint16_t, std::uint8_t value) { writeCommand(value); });
}

KeyboardController::~KeyboardController() {
    dataPort_.release();
    statusPort_.release();
    scheduler_.cancel(deliveryEvent_);
    interrupts_.lower(kIrqLine);
}

std::uint8_t KeyboardController::makeCodeOf(std::uint8_t biosScanCode) {
    if (biosScanCode == 0x85 || biosScanCode == 0x86) return static_cast<std::uint8_t>(biosScanCode - 0x2E);
    return biosScanCode & 0x7F;
}

std::optional<KeyboardController::Typing> KeyboardController::typingOf(std::uint8_t character) {
    for (const KeyRow& row : kRows) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            const auto scan = static_cast<std::uint8_t>(row.firstScanCode + i);
            if (row.plain[i] == static_cast<char>(character)) return Typing{scan, false};
            if (row.shifted[i] == static_cast<char>(character)) return Typing{scan, true};
        }
    }
    return std::nullopt;
}

void KeyboardController::type(Key key) {
    const Stroke stroke = strokeFor(key);
    if (stroke.modifier != Modifier::None) enqueue(modifierCode(stroke.modifier));
    enqueue(stroke.make, stroke.key);
    if (stroke.make != 0) enqueue(stroke.make | kBreakBit);
    if (stroke.modifier != Modifier::None) enqueue(modifierCode(stroke.modifier) | kBreakBit);
}

void KeyboardController::typeCtrlBreak() {
    enqueue(kCtrl);
    enqueue(kExtended);
    enqueue(kScrollLock);
    enqueue(kExtended);
    enqueue(kScrollLock | kBreakBit);
    enqueue(kCtrl | kBreakBit);
}

void KeyboardController::takeFrom(Keyboard& keyboard) {
    if (!queue_.empty()) return;
    if (keyboard.takeCtrlBreak())
        typeCtrlBreak();
    else if (!keyboard.empty())
        type(keyboard.take());
}

std::uint8_t KeyboardController::readStatus() const {
    std::uint8_t status = kSystemFlag | kNotInhibited;
    if (outputFull_) status |= kOutputFull;
    if (lastWriteCommand_) status |= kLastWasCommand;
    return status;
}

std::uint8_t KeyboardController::readData() {
    if (outputFull_) {
        outputFull_ = false;
        interrupts_.lower(kIrqLine);
        if (!queue_.empty() && deliveryEvent_ == 0) scheduleDelivery(clock_() + kCodeGap);
    }
    return data_;
}

std::uint8_t KeyboardController::pollData() {
    const bool fresh = outputFull_;
    const std::uint8_t value = readData();
    if (polls_ != nullptr) {
        if (fresh) polls_->changed();
        else polls_->unchanged();
    }
    return value;
}

std::uint8_t KeyboardController::pollStatus() {
    const std::uint8_t status = readStatus();
    if (polls_ != nullptr) polls_->saw(status, lastStatus_);
    lastStatus_ = status;
    return status;
}

void KeyboardController::writeData(std::uint8_t value) {
    lastWriteCommand_ = false;
    const std::uint8_t command = pendingController_;
    pendingController_ = 0;
    switch (command) {
        case 0xD1:
            // The output port: bit 1 is the A20 gate.
            a20Enabled_ = value & 0x02;
            if (a20_) a20_(a20Enabled_);
            return;
        case 0x60:
            commandByte_ = value;
            return;
        default:
            answerKeyboard(value);
    }
}

// A byte for the keyboard itself: it acknowledges each; a reset and an
// identify also say how they went.
void KeyboardController::answerKeyboard(std::uint8_t command) {
    if (pendingKeyboard_ != 0) {
        // The argument of EDh (the lights) or F3h (the repeat rate).
        pendingKeyboard_ = 0;
        return enqueue(kAck);
    }
    switch (command) {
        case 0xED:
        case 0xF3:
            pendingKeyboard_ = command;
            return enqueue(kAck);
        case 0xEE:
            return enqueue(0xEE);  // echo
        case 0xF2:
            enqueue(kAck);
            enqueue(0xAB);
            return enqueue(0x41);
        case 0xFF:
            enqueue(kAck);
            return enqueue(kSelfTestPassed);
        default:
            return enqueue(kAck);
    }
}

void KeyboardController::writeCommand(std::uint8_t value) {
    lastWriteCommand_ = true;
    switch (value) {
        case 0x20:
            return answer(commandByte_);
        case 0x60:
        case 0xD1:
            pendingController_ = value;
            return;
        case 0xAA:
            return answer(0x55);  // self-test passed
        case 0xAB:
            return answer(0x00);  // keyboard interface fine
        case 0xC0:
            return answer(0xFF);  // input port: nothing pulled low
        case 0xD0:
            // Output port: not reset, A20, the output buffer full bit.
            return answer(static_cast<std::uint8_t>(0xDD | (a20Enabled_ ? 0x02 : 0) | (outputFull_ ? 0x10 : 0)));
        case 0xDD:
        case 0xDF:
            a20Enabled_ = value == 0xDF;
            if (a20_) a20_(a20Enabled_);
            return;
        default:
            // Enable and disable, the mouse port, pulsing the reset line: nothing to answer.
            return;
    }
}

void KeyboardController::enqueue(std::uint8_t value, std::optional<Key> key) {
    queue_.push_back({value, key});
    if (!outputFull_ && deliveryEvent_ == 0) deliver();
}

void KeyboardController::answer(std::uint8_t value) {
    data_ = value;
    dataKey_.reset();
    outputFull_ = true;
}

void KeyboardController::deliver() {
    deliveryEvent_ = 0;
    if (outputFull_ || queue_.empty()) return;
    const Code code = queue_.front();
    queue_.pop_front();
    data_ = code.value;
    dataKey_ = code.key;
    outputFull_ = true;
    interrupts_.raise(kIrqLine);
}

void KeyboardController::scheduleDelivery(Nanoseconds at) {
    deliveryEvent_ = scheduler_.schedule(at, [this] { deliver(); });
}

}  // namespace machine
