/*
 * Runs a wave file through PlayWave and turns the port traffic into lists a test can compare.
 * play() sets BLASTER, writes the bytes to the emulated drive, empties the log and plays, while
 * the machine reports its port accesses to RecordingLog in order. The other helpers all filter
 * that one log, so they describe only the latest play() and must be called after it.
 */
#pragma once
// PlayWave through the emulated card, seen in the log of its port accesses:
// the fixture the playback tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

#include "sound/dma_playback.h"
#include "sound/text_lines.h"
#include "sound/wave_bytes.h"
#include "support/platform_fixture.h"

namespace playback {

struct Access {
    char direction;  // 'R' or 'W'
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const Access&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Access& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%c %04X %02X", a.direction, a.port, a.value);
    return out << text;
}

struct RecordingLog : machine::PortLog {
    void recordRead(std::uint16_t port, std::uint8_t value) override { accesses.push_back({'R', port, value}); }
    void recordWrite(std::uint16_t port, std::uint8_t value) override { accesses.push_back({'W', port, value}); }
    std::vector<Access> accesses;
};

inline Access W(std::uint16_t port, std::uint8_t value) { return {'W', port, value}; }

// Where the DMA programming of one block put its buffer.
struct BlockAddress {
    std::uint32_t physical;
    std::uint32_t length;
};

class PlaybackTest : public test::PlatformTest {
protected:
    PlaybackTest() {
        runtime->textCapture = &text;
        machine.io.attachLog(&log);
        machine.attachAudio(&host);
    }
    // The log is a member here and is destroyed before the machine in the base class, so it is
    // detached first.
    ~PlaybackTest() override { machine.io.attachLog(nullptr); }

    // Plays the file; true when PlayWave returned, false when it ended the shell.
    bool play(const std::string& bytes, const std::string& blaster = "A220 I5 D1 T3") {
        runtime->environment.set("BLASTER", blaster);
        writeFile("TESSARIN/DAT1.CFG", bytes);
        log.accesses.clear();
        // Only ProgramEnd counts as the shell ending; another exception passes through and fails
        // the test.
        try {
            PlayWave("C:\\TESSARIN\\DAT1.CFG");
        } catch (const ProgramEnd&) {
            return false;
        }
        return true;
    }
    std::vector<Access> writes() const {
        std::vector<Access> out;
        for (const Access& a : log.accesses)
            if (a.direction == 'W') out.push_back(a);
        return out;
    }
    std::vector<int> writtenTo(std::initializer_list<std::uint16_t> ports) const {
        std::vector<int> out;
        // Port and value are packed into one number, so 0xD1 written to 0x22C becomes 0x22CD1.
        for (const Access& a : writes())
            if (std::find(ports.begin(), ports.end(), a.port) != ports.end()) out.push_back(a.port << 8 | a.value);
        return out;
    }
    // Looks at 0x22C alone, so it suits a card set to A220; the reset's writes to 0x226 are left
    // out.
    std::vector<int> dspBytes() const {
        std::vector<int> out;
        for (int w : writtenTo({0x22C})) out.push_back(w & 0xFF);
        return out;
    }
    // The nine writes that program the first controller for each block.
    std::vector<std::vector<Access>> dmaProgramming() const {
        std::vector<std::vector<Access>> blocks;
        const std::vector<Access> all = writes();
        // A group opens where a channel is masked, 0x05 on 0x0A or 0xD4. The 0x01 that unmasks
        // channel 1 at the group's end does not match, so it opens no second group. The copy stops
        // at the log's end if fewer than nine writes remain.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == W(0x0A, 0x05) || all[i] == W(0xD4, 0x05))
                blocks.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(i),
                                    all.begin() + static_cast<std::ptrdiff_t>(std::min(i + 9, all.size())));
        return blocks;
    }

    test::TextLines text;
    RecordingLog log;
};

}  // namespace playback
