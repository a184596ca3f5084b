/*
 * Holds a DOS program's display registers, plane memory and text memory, and turns its memory
 * writes into changes of the shared Vga picture. write() stores a byte first and then redraws only
 * what that byte shows, while setMode() reloads the registers and redraws everything through the
 * same draw functions. Text modes and mode 12h place their contents relative to the start address,
 * so the registers have to be loaded before anything is drawn. In text modes a scheduler event
 * that renews itself drives the blinking.
 */
#include "machine/vga_program_display.h"

#include "machine/vga_timing.h"

namespace machine {

namespace {

constexpr Nanoseconds kBlinkStep = 8 * vga_timing::kFrame;  // the cursor's half period
constexpr int kPlanarBytesShown = 640 / 8 * 480;
constexpr int kChainedPixels = 320 * 200;
// The doubled picture is 400 lines high, which leaves 40 blank lines above it and 40 below.
constexpr int kChainedTop = (480 - 400) / 2;

VideoMode pictureOf(std::uint8_t mode) {
    switch (mode) {
        case 0x01:
            return VideoMode::Text40x25;
        case 0x12:
            return VideoMode::Graphics640x480;
        case 0x13:
            return VideoMode::Graphics320x200x256;
        default:
            return VideoMode::Text80x25;
    }
}

// The top two bits are repeated at the bottom so that full brightness stays full: 3Fh becomes FFh,
// where the shift alone would stop at FCh.
std::uint8_t eightBits(std::uint8_t sixBits) {
    return static_cast<std::uint8_t>((sixBits & 0x3F) << 2 | (sixBits & 0x3F) >> 4);
}

}  // namespace

// shell_ is saved in the initialiser list because setMode(0x03) in the body already draws over the
// picture.
ProgramDisplay::ProgramDisplay(Vga& vga, IoBus& io, Scheduler& scheduler, Clock clock)
    : vga_(vga), scheduler_(scheduler), clock_(std::move(clock)), shell_(vga.save()) {
    const auto read = [this](std::uint16_t port) { return readPort(port); };
    const auto write = [this](std::uint16_t port, std::uint8_t value) { writePort(port, value); };
    attributeToGraphics_ = io.claim(0x3C0, 16, read, write);
    crtc_ = io.claim(0x3D4, 2, read, write);
    // Reads of 3DAh through the bus go to pollStatus() and may count as polls; a direct call of
    // readPort() does not.
    status_ = io.claim(0x3DA, 1, [this](std::uint16_t) { return pollStatus(); }, write);
    setMode(0x03);
}

ProgramDisplay::~ProgramDisplay() {
    // The pending event holds `this`, so it must not outlive the object.
    if (blinkEvent_ != 0) scheduler_.cancel(blinkEvent_);
    vga_.restore(shell_);
}

bool ProgramDisplay::setMode(std::uint8_t mode, bool keepMemory) {
    if (mode != 0x01 && mode != 0x03 && mode != 0x12 && mode != 0x13) return false;
    mode_ = mode;
    loadModeRegisters(mode);
    if (!keepMemory) clearMemory();
    // The picture's mode changes before drawAll(), because drawCell() and drawAll() ask vga_
    // whether it shows text.
    vga_.setMode(pictureOf(mode));
    refreshPalette();
    drawAll();
    if (blinkEvent_ != 0) scheduler_.cancel(blinkEvent_);
    blinkEvent_ = 0;
    if (isTextMode(pictureOf(mode))) {
        const Nanoseconds now = clock_();
        // The phase is counted from clock zero, not from the mode change. Twenty frames in, the
        // phase is 20 / 8 = 2 and the next event falls at frame 24.
        blinkPhase_ = now / kBlinkStep;
        scheduleBlink((blinkPhase_ + 1) * kBlinkStep);
    }
    refreshLook();
    return true;
}

void ProgramDisplay::clearMemory() {
    planes_.clear();
    // All 32 KiB are blanked, not just the shown cells, so moving the start address brings up
    // blanks too.
    for (std::size_t i = 0; i < text_.size(); i += 2) {
        text_[i] = ' ';
        text_[i + 1] = 0x07;
    }
}

// The phase follows from the event's own time, so that it is the same
// however the clock was advanced.
void ProgramDisplay::scheduleBlink(Nanoseconds at) {
    blinkEvent_ = scheduler_.schedule(at, [this, at] {
        blinkPhase_ = at / kBlinkStep;
        refreshLook();
        scheduleBlink(at + kBlinkStep);
    });
}

// Where the graphics controller maps the planes, and the offset there.
std::uint8_t ProgramDisplay::read(std::uint32_t address) {
    // Indexed by the memory map field; write() has the same two tables, and both must agree.
    // Addresses outside the mapped range read as FFh.
    static constexpr std::uint32_t kBase[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr std::uint32_t kSize[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    const unsigned map = (registers_.graphics[graphics::kMisc] >> 2) & 3;
    if (address < kBase[map] || address >= kBase[map] + kSize[map]) return 0xFF;
    const std::uint32_t offset = address - kBase[map];
    if (!registers_.graphicsMode()) return text_[offset % kTextBytes];
    // Map 0 spans 128 KiB but the offset keeps 16 bits, so its upper half repeats the lower.
    const auto within = static_cast<std::uint16_t>(offset & 0xFFFF);
    return registers_.chained() ? planes_.readChained(within) : planes_.read(within, registers_);
}

void ProgramDisplay::write(std::uint32_t address, std::uint8_t value) {
    static constexpr std::uint32_t kBase[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr std::uint32_t kSize[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    const unsigned map = (registers_.graphics[graphics::kMisc] >> 2) & 3;
    if (address < kBase[map] || address >= kBase[map] + kSize[map]) return;
    const std::uint32_t offset = address - kBase[map];
    if (!registers_.graphicsMode()) {
        text_[offset % kTextBytes] = value;
        drawCell(offset % kTextBytes);
        return;
    }
    const auto within = static_cast<std::uint16_t>(offset & 0xFFFF);
    if (registers_.chained()) {
        planes_.writeChained(within, value, registers_);
        // The byte is read back, so the picture follows what the planes hold rather than the value
        // written.
        drawChainedByte(within, planes_.readChained(within));
        return;
    }
    planes_.write(within, value, registers_);
    if (mode_ != 0x13) {
        drawPlanarByte(within);
        return;
    }
    // Without chaining, one address holds four neighbouring pixels, one in each plane: offset 80,
    // plane 2 is pixel 322, the third pixel of the second row.
    for (int plane = 0; plane < 4; ++plane)
        drawChainedByte(static_cast<std::uint16_t>(within * 4 + plane), planes_.at(plane, within));
}

void ProgramDisplay::drawPlanarByte(std::uint16_t offset) {
    if (mode_ != 0x12) return;
    const int shown = static_cast<std::uint16_t>(offset - registers_.startAddress());
    if (shown >= kPlanarBytesShown) return;
    const int y = shown / 80, x = shown % 80 * 8;
    const std::array<std::uint8_t, 8> colours = planes_.colours(offset);
    std::uint8_t* row = vga_.writablePixels() + static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
    bool changed = false;
    for (std::size_t dot = 0; dot < 8; ++dot) {
        changed = changed || row[dot] != colours[dot];
        row[dot] = colours[dot];
    }
    if (changed) vga_.markWritten({x, y, 8, 1});
}

// Pixel `index` of the 320 x 200 picture, as two by two pixels of the
// 640 x 480 one.
void ProgramDisplay::drawChainedByte(std::uint16_t index, std::uint8_t value) {
    if (mode_ != 0x13 || index >= kChainedPixels) return;
    // Pixel 322 is column 2 of row 1, so its block starts at x 4, y 42.
    const int x = index % 320 * 2, y = index / 320 * 2 + kChainedTop;
    std::uint8_t* top = vga_.writablePixels() + static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
    if (top[0] == value && top[1] == value && top[640] == value && top[641] == value) return;
    top[0] = top[1] = top[640] = top[641] = value;
    vga_.markWritten({x, y, 2, 2});
}

void ProgramDisplay::drawCell(std::uint32_t offset) {
    // write() chooses the text path by a register bit, not by the picture's mode, so the mode is
    // checked here.
    if (!isTextMode(vga_.mode())) return;
    // Unsigned wrap-around is harmless here, as 32 KiB divides 2^32. With start address 80 and 80
    // columns, offset 320 gives 160, hence cell 80: row 1, column 0.
    const std::uint32_t shown = (offset - 2u * registers_.startAddress()) % kTextBytes;
    const int columns = textColumns();
    const auto index = static_cast<int>(shown / 2);
    if (index >= columns * Vga::kTextRows) return;
    // Either byte of a pair redraws the whole cell, so the offset is rounded down to the
    // character.
    const std::uint32_t at = offset & ~1u;
    const Vga::TextCell cell{text_[at], text_[(at + 1) % kTextBytes]};
    const Vga::TextCell& now = vga_.cell(index / columns, index % columns);
    if (now.character != cell.character || now.attribute != cell.attribute)
        vga_.setCell(index / columns, index % columns, cell);
}

void ProgramDisplay::drawAll() {
    if (isTextMode(vga_.mode())) {
        const std::uint32_t start = 2u * registers_.startAddress();
        for (int i = 0; i < textColumns() * Vga::kTextRows; ++i)
            drawCell((start + 2u * static_cast<std::uint32_t>(i)) % kTextBytes);
    } else if (mode_ == 0x12) {
        for (int i = 0; i < kPlanarBytesShown; ++i)
            drawPlanarByte(static_cast<std::uint16_t>(registers_.startAddress() + i));
    } else {
        for (int i = 0; i < kChainedPixels; ++i)
            drawChainedByte(static_cast<std::uint16_t>(i), planes_.readChained(static_cast<std::uint16_t>(i)));
    }
}

// 16-colour modes: each attribute palette entry picks a DAC colour (bits 4-7
// from the colour select where the mode control asks); the 256-colour mode
// shows the DAC itself.
void ProgramDisplay::refreshPalette() {
    const VgaRegisters& r = registers_;
    const bool all = mode_ == 0x13;
    const std::size_t count = all ? 256 : 16;
    const std::uint8_t select = r.attribute[attribute::kColourSelect];
    const bool selectLow = (r.attribute[attribute::kModeControl] & 0x80) != 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t index = i;
        if (!all) {
            // With entry 3Ah and colour select 06h, the index is 7Ah when selectLow is off. When
            // it is on, the entry keeps only Ah, select bits 0-1 add 20h and bits 2-3 add 40h,
            // giving 6Ah.
            index = r.attribute[i] & (selectLow ? 0x0F : 0x3F);
            if (selectLow) index |= static_cast<std::size_t>(select & 0x03) << 4;
            index |= static_cast<std::size_t>(select & 0x0C) << 4;
        }
        // The mask applies in the 256-colour mode as well. The index stays below 256, so the three
        // DAC reads stay inside the table.
        index &= r.pixelMask;
        palette_[i] = {eightBits(r.dac[index * 3]), eightBits(r.dac[index * 3 + 1]), eightBits(r.dac[index * 3 + 2])};
    }
    vga_.setPalette(std::span<const Rgb>(palette_).first(count));
}

void ProgramDisplay::refreshLook() {
    if (!isTextMode(vga_.mode())) return;
    const VgaRegisters& r = registers_;
    TextLook look;
    look.blinkAttribute = (r.attribute[attribute::kModeControl] & 0x08) != 0;
    // Blinking text changes every two phases and the cursor every phase, so text is shown in
    // phases 0 and 1 and hidden in 2 and 3.
    look.blinkShown = (blinkPhase_ / 2) % 2 == 0;
    const int columns = textColumns();
    // A cursor before the start address wraps to a large number and so counts as off the screen:
    // cursor 70 with start 80 gives 65526.
    const int at = static_cast<std::uint16_t>(r.cursorAddress() - r.startAddress());
    look.cursorFirstLine = r.crtc[crtc::kCursorStart] & 0x1F;
    look.cursorLastLine = r.crtc[crtc::kCursorEnd] & 0x1F;
    look.cursorShown = (r.crtc[crtc::kCursorStart] & 0x20) == 0 && blinkPhase_ % 2 == 0 &&
                       at < columns * Vga::kTextRows && look.cursorFirstLine <= look.cursorLastLine;
    look.cursorRow = at / columns;
    look.cursorColumn = at % columns;
    vga_.setTextLook(look);
}

Nanoseconds ProgramDisplay::nextStatusChange() const { return vga_timing::nextRetraceChange(clock_()); }

// Only the retrace bit is compared: the display-enable bit flips every
// line, and a program waiting for the retrace would never look idle.
std::uint8_t ProgramDisplay::pollStatus() {
    const std::uint8_t status = readPort(0x3DA);
    const auto retrace = static_cast<std::uint8_t>(status & 0x08);
    // lastRetrace_ is updated only after this call, which needs the previous bit. Its initial FFh
    // matches neither 00h nor 08h, so the first read never looks like a repeat.
    if (polls_ != nullptr) polls_->saw(retrace, lastRetrace_, nextStatusChange());
    lastRetrace_ = retrace;
    return status;
}

}  // namespace machine
