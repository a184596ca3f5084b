// Text at the cursor: the 80-column grid of the graphics mode (30 rows of
// 8 x 16 cells) and of the text mode (25 rows), teletype style.
#include <string>

#include "platform/minute_event.h"
#include "platform/screen_internal.h"

namespace platform {

namespace {

int textRows(const Runtime& r) { return r.screenMode == ScreenMode::TextMode ? 25 : 30; }

void drawCell(Runtime& r, int row, int column, std::uint8_t c) {
    machine::Vga& vga = r.machine.vga;
    if (r.screenMode == ScreenMode::TextMode) {
        vga.setCell(row - 1, column - 1, {c, static_cast<std::uint8_t>(r.textColour & 0x0F)});
        return;
    }
    // A character overwrites its whole cell: glyph pixels in the text
    // colour, the rest in colour 0.
    const std::uint8_t* glyph = &machine::kCharacterSet[c * 16];
    // Row 2, column 3 starts at pixel (16, 16). Each glyph byte is one row of pixels with its high
    // bit leftmost.
    const int x0 = 8 * (column - 1), y0 = 16 * (row - 1);
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 8; ++dx)
            plot(vga, x0 + dx, y0 + dy, (glyph[dy] & (0x80 >> dx)) ? static_cast<std::uint8_t>(r.textColour) : 0);
}

void scrollUp(Runtime& r) {
    machine::Vga& vga = r.machine.vga;
    if (r.screenMode == ScreenMode::TextMode) {
        vga.scrollText();
        return;
    }
    const int width = vga.width(), height = vga.height(), rowPixels = 16 * width;
    std::vector<std::uint8_t>& pixels = vga.pixelsForWriting();
    if (height <= 16) return;
    // The destination starts before the source, so a forward copy is right for the overlap. It
    // lifts the picture by one text row, 10240 pixels at a width of 640, and the freed row takes
    // colour 0, like a cell's background.
    std::copy(pixels.begin() + rowPixels, pixels.end(), pixels.begin());
    std::fill(pixels.end() - rowPixels, pixels.end(), 0);
}

void nextRow(Runtime& r) {
    r.cursorColumn = 1;
    // On the last row the cursor stays and the picture moves instead.
    if (r.cursorRow >= textRows(r)) {
        r.cursorRow = textRows(r);
        scrollUp(r);
    } else {
        ++r.cursorRow;
    }
}

}  // namespace

// Codes 10 and 13 are drawn as characters too; only putLineEnd ends a line. Filling column 80
// leaves the cursor at 81, so a full bottom row does not scroll until more text comes.
void putCharacter(std::uint8_t c) {
    Runtime& r = runtime();
    // Column 81: the row was filled; the next character opens the next row.
    if (r.cursorColumn > 80) {
        nextRow(r);
        if (r.textCapture) r.textCapture->lineEnd();
    }
    drawCell(r, r.cursorRow, r.cursorColumn, c);
    ++r.cursorColumn;
    if (r.textCapture) r.textCapture->character(c);
    ++r.idle.platformChanges;
}

void putLineEnd() {
    Runtime& r = runtime();
    // From column 81 this opens one row, not two, so a line of exactly 80 characters leaves no
    // blank row after it.
    nextRow(r);
    if (r.textCapture) r.textCapture->lineEnd();
    ++r.idle.platformChanges;
}

}  // namespace platform

using platform::runtime;

void SetTextColour(std::int16_t colour, Where where) {
    platform::enterOperation(where);
    if (colour < 0 || colour > 15) RaiseFailure(Failure::IllegalFunctionCall, where);
    runtime().textColour = colour;
}

void SetTextCursor(std::int16_t row, std::int16_t column, Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = runtime();
    const int rows = r.screenMode == ScreenMode::TextMode ? 25 : 30;
    // Column 81, which putCharacter can leave behind, is not accepted from a caller.
    if (row < 1 || row > rows || column < 1 || column > 80) RaiseFailure(Failure::IllegalFunctionCall, where);
    r.cursorRow = row;
    r.cursorColumn = column;
}

void PrintText(const std::string& text, LineEnd lineEnd, Where where) {
    platform::enterOperation(where);
    // The cast keeps codes above 127 from turning negative where char is signed, since drawCell
    // indexes the glyphs by them.
    for (char c : text) platform::putCharacter(static_cast<std::uint8_t>(c));
    if (lineEnd == LineEnd::Yes) platform::putLineEnd();
}

void PrintNumber(std::int16_t number, LineEnd lineEnd, Where where) {
    PrintText(NumberToText(number) + " ", lineEnd, where);
}

namespace {

// A comma outside double quotes means more than one item.
bool holdsSeveralItems(const std::string& line) {
    // A quote that is not closed hides the commas after it: a,b holds several items, while "a,b"
    // and "a,b count as one.
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) return true;
    }
    return false;
}

std::string trimBlanks(const std::string& s) {
    auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

std::string readTypedLine(const Where& where) {
    platform::Runtime& r = runtime();
    std::string line;
    for (;;) {
        // Tested again after each wait, so Ctrl+Break or a closed window leaves by an exception
        // and the text typed so far is dropped.
        platform::checkBreakAndQuit(where);
        if (r.machine.keyboard.empty()) {
            platform::waitForNextEvent(platform::WakeOn::Key);
            continue;
        }
        machine::Key key = r.machine.keyboard.take();
        if (key.character == 13) {
            platform::putLineEnd();
            return line;
        }
        if (key.character == 8) {
            if (line.empty()) continue;
            line.pop_back();
            // Step back over the echoed character and blank it.
            if (r.cursorColumn > 1) {
                // putCharacter moves the cursor on, hence the second step back: from column 5 the
                // blank goes into column 4 and the cursor ends there.
                --r.cursorColumn;
                platform::putCharacter(' ');
                --r.cursorColumn;
            }
            continue;
        }
        // Other control codes are ignored. Once the line holds 255 characters, more are neither
        // stored nor echoed, while Enter and Backspace still work.
        if (key.character >= 32 && line.size() < 255) {
            line.push_back(static_cast<char>(key.character));
            platform::putCharacter(key.character);
        }
    }
}

}  // namespace

std::string InputText(const std::string& prompt, Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = runtime();
    // Made after enterOperation, so a minute handler already due gets its turn before the prompt;
    // the hold then covers the typing and any retries.
    platform::MinuteHold hold(r);
    for (;;) {
        for (char c : prompt) platform::putCharacter(static_cast<std::uint8_t>(c));
        std::string line = readTypedLine(where);
        // A refused line is dropped whole and the prompt shown again. Quotes stay in the result,
        // and Enter alone gives an empty string.
        if (!holdsSeveralItems(line)) return trimBlanks(line);
        for (char c : std::string("Redo from start")) platform::putCharacter(static_cast<std::uint8_t>(c));
        platform::putLineEnd();
    }
}
