#pragma once
// The I/O port log as a text file: "W PPPP VV" and "R PPPP VV" in upper-case
// hexadecimal, one line per access, except that a run of identical reads
// (same port, same value) is one line with " xN" appended. Polling loops read
// a status port thousands of times; the runs keep the log readable.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "host/system/replaced_file.h"
#include "machine/io_bus.h"

namespace host {

class PortLogFile : public machine::PortLog {
public:
    // A file that cannot be made is reported on standard error (isOpen() is
    // false); the log then records nothing.
    explicit PortLogFile(const std::filesystem::path& path);
    ~PortLogFile() override;
    PortLogFile(const PortLogFile&) = delete;
    PortLogFile& operator=(const PortLogFile&) = delete;

    void recordRead(std::uint16_t port, std::uint8_t value) override;
    void recordWrite(std::uint16_t port, std::uint8_t value) override;

    // Writes the pending run and closes the file, which then takes its name
    // (until then the earlier file of that name stays); later accesses are
    // ignored. False when anything could not be written (then reported on
    // standard error); closing again changes nothing.
    bool close();
    bool isOpen() const { return out_ != nullptr; }

private:
    void writeLine(char direction, std::uint16_t port, std::uint8_t value, std::uint64_t count);
    void flushRun();

    std::filesystem::path path_;
    ReplacedFile place_;
    std::FILE* out_ = nullptr;  // the place's stream, until the close
    // The read run not yet written: `runCount` reads of `runPort` giving `runValue`.
    std::uint16_t runPort_ = 0;
    std::uint8_t runValue_ = 0;
    std::uint64_t runCount_ = 0;
    bool complete_ = true;
};

}  // namespace host
