/*
 * Writes port accesses as text lines, folding successive identical reads into one. recordRead
 * holds back the current run; a different read, a write or the close sends it out through
 * flushRun, so lines keep the order of the accesses.
 */
#include "host/common/port_log_file.h"
#include "host/common/terminal_lines.h"

#include <cstdio>

namespace host {

PortLogFile::PortLogFile(const std::filesystem::path& path) : path_(path) {
    if (Result<ReplacedFile> place = ReplacedFile::open(path, kDevicesInPlace)) {
        place_ = std::move(place).value();
        out_ = place_.stream();
    }
    complete_ = out_ != nullptr;
    if (!complete_) writeTerminalLine("cannot write the port log " + path.string());
}

PortLogFile::~PortLogFile() { close(); }

void PortLogFile::recordRead(std::uint16_t port, std::uint8_t value) {
    // The count is tested first because port 0 and value 0 are also the fields' starting values.
    if (runCount_ > 0 && port == runPort_ && value == runValue_) {
        ++runCount_;
        return;
    }
    flushRun();
    runPort_ = port;
    runValue_ = value;
    runCount_ = 1;
}

void PortLogFile::recordWrite(std::uint16_t port, std::uint8_t value) {
    flushRun();
    writeLine('W', port, value, 1);
}

bool PortLogFile::close() {
    if (!out_) return complete_;
    // Must come before out_ is cleared, as writeLine drops lines without a stream.
    flushRun();
    out_ = nullptr;
    if (!place_.commit()) {
        complete_ = false;
        writeTerminalLine("the port log " + path_.string() + " could not be written");
    }
    return complete_;
}

void PortLogFile::writeLine(char direction, std::uint16_t port, std::uint8_t value, std::uint64_t count) {
    if (!out_) return;
    // The longest line, with a 20-digit count, is 32 characters, so snprintf cuts nothing and
    // length is what the buffer holds.
    char line[48];
    int length = count > 1 ? std::snprintf(line, sizeof line, "%c %04X %02X x%llu\n", direction, port, value,
                                           static_cast<unsigned long long>(count))
                           : std::snprintf(line, sizeof line, "%c %04X %02X\n", direction, port, value);
    std::fwrite(line, 1, static_cast<std::size_t>(length), out_);
}

void PortLogFile::flushRun() {
    if (runCount_ == 0) return;
    writeLine('R', runPort_, runValue_, runCount_);
    runCount_ = 0;
}

}  // namespace host
