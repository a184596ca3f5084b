#pragma once
// The machine's I/O port space. Devices claim ports with a read and a write
// handler; an unclaimed port reads 0xFF and ignores writes, as on a PC bus
// with nothing behind the address.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace machine {

class PortLog;

class IoBus {
public:
    using ReadHandler = std::function<std::uint8_t(std::uint16_t port)>;
    using WriteHandler = std::function<void(std::uint16_t port, std::uint8_t value)>;

    IoBus();
    ~IoBus();

    // Claims [first, first + count). A later claim of the same port replaces
    // the earlier one; `release` gives the ports back.
    void claim(std::uint16_t first, int count, ReadHandler read, WriteHandler write);
    void release(std::uint16_t first, int count);

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

    // Every access is reported to the log while one is attached.
    void attachLog(PortLog* log) { log_ = log; }

private:
    struct Claim {
        ReadHandler read;
        WriteHandler write;
    };
    std::vector<std::unique_ptr<Claim>> claims_;
    std::vector<Claim*> ports_;  // 65536 entries, null when unclaimed
    PortLog* log_ = nullptr;
};

// One line per access, "W PPPP VV" or "R PPPP VV" in hexadecimal; a run of
// identical reads of one port with the same value is one line with " xN".
class PortLog {
public:
    virtual ~PortLog() = default;
    virtual void recordRead(std::uint16_t port, std::uint8_t value) = 0;
    virtual void recordWrite(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace machine
