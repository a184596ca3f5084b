/*
 * Turns input events into script lines. Pointer and button calls that change nothing are dropped;
 * the rest reach write, which puts a wait in front of the command when machine time has moved on,
 * and put, which sends the text to the stream of a ReplacedFile. The closing call adds quit and
 * commits that file, and commands after it are ignored.
 */
#include "host/sdl/input_recorder.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "host/common/script_words.h"
#include "host/common/terminal_lines.h"

namespace host {

InputRecorder::InputRecorder(const std::filesystem::path& file, double timeOfDayAtStart)
    : file_(file) {
    // A failed open leaves out_ null, so put does nothing and the check below throws.
    if (Result<ReplacedFile> place = ReplacedFile::open(file, kDevicesInPlace)) {
        place_ = std::move(place).value();
        out_ = place_.stream();
    }
    put("# A session in the window, recorded by tessarin --record; replay it with\n"
        "# tessarin --script FILE (the drive must be as it was when the session began).\n"
        "clock " + formatTimeOfDay(timeOfDayAtStart) + "\n");
    if (!out_ || std::ferror(out_)) throw HostFailure("cannot write the recording " + file.string());
}

// Each piece goes out at once, so that the recording is complete however
// the session ends (the stored game taking the program's place too).
void InputRecorder::put(const std::string& text) {
    if (!out_) return;
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
}

void InputRecorder::write(machine::Nanoseconds at, const std::string& command) {
    if (ended_) return;
    // Whole microseconds, counted from the start, so waits add up exactly.
    const long long micros = static_cast<long long>(at / 1000);
    std::string text;
    // With 1200000 us written, an event at 1500000999 ns counts as 1500000 us and gives "wait
    // 0.300000". One in the same microsecond, or earlier, gets no wait and follows directly.
    if (micros > writtenMicroseconds_) {
        const long long wait = micros - writtenMicroseconds_;
        char line[48];
        std::snprintf(line, sizeof line, "wait %lld.%06lld\n", wait / 1'000'000, wait % 1'000'000);
        text = line;
        writtenMicroseconds_ = micros;
    }
    put(text + command + "\n");
}

void InputRecorder::key(machine::Nanoseconds at, machine::Key key) { write(at, "key " + keyWord(key)); }

void InputRecorder::ctrlBreak(machine::Nanoseconds at) { write(at, "key ctrl-break"); }

void InputRecorder::pointer(machine::Nanoseconds at, int x, int y) {
    // Both start at -1, so a first position of (0, 0) is still written.
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    write(at, "move " + std::to_string(x) + " " + std::to_string(y));
}

void InputRecorder::button(machine::Nanoseconds at, machine::MouseButton button, bool down) {
    const auto bit = static_cast<std::uint16_t>(button);
    // buttons_ holds one bit for each button now down, so a repeated press or release writes
    // nothing.
    if (((buttons_ & bit) != 0) == down) return;
    buttons_ = static_cast<std::uint16_t>(down ? buttons_ | bit : buttons_ & ~bit);
    const bool left = button == machine::MouseButton::Left;
    write(at, left ? (down ? "down" : "up") : (down ? "right-down" : "right-up"));
}

void InputRecorder::screenshot(machine::Nanoseconds at, const std::string& file) { write(at, "screenshot " + file); }

void InputRecorder::end(machine::Nanoseconds at) {
    if (ended_) return;
    // Must come before ended_ is set, since write returns at once after that.
    write(at, "quit");
    ended_ = true;
    out_ = nullptr;
    if (!place_.commit())
        writeTerminalLine("the recording " + file_.string() + " is incomplete: it could not be written");
}

}  // namespace host
