#pragma once
// The machine's I/O port space. Devices claim ports with a read and a write
// handler; an unclaimed port reads 0xFF and ignores writes, as on a PC bus
// with nothing behind the address.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace machine {

class IoBus;
class PortLog;

// A device's hold on a range of ports: the ports answer through its handlers
// until the claim is released or destroyed. Move-only; the bus must outlive
// it.
class PortClaim {
public:
    PortClaim() = default;
    ~PortClaim() { release(); }
    PortClaim(PortClaim&& other) noexcept;
    PortClaim& operator=(PortClaim&& other) noexcept;
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    // Gives back the ports that still answer through this claim: a port that
    // a later claim took over stays with that one. Releasing twice is harmless.
    void release();
    bool active() const { return bus_ != nullptr; }

private:
    friend class IoBus;
    PortClaim(IoBus* bus, std::uint64_t id) : bus_(bus), id_(id) {}

    IoBus* bus_ = nullptr;
    std::uint64_t id_ = 0;
};

class IoBus {
public:
    using ReadHandler = std::function<std::uint8_t(std::uint16_t port)>;
    using WriteHandler = std::function<void(std::uint16_t port, std::uint8_t value)>;

    IoBus();
    ~IoBus();
    IoBus(const IoBus&) = delete;
    IoBus& operator=(const IoBus&) = delete;

    // Claims [first, first + count), cut at the end of the port space. A
    // later claim of the same port replaces the earlier one.
    [[nodiscard]] PortClaim claim(std::uint16_t first, int count, ReadHandler read, WriteHandler write);

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

    // Every access is reported to the log while one is attached.
    void attachLog(PortLog* log) { log_ = log; }

private:
    friend class PortClaim;
    struct Claim {
        std::uint64_t id;
        std::uint16_t first;
        int count;
        ReadHandler read;
        WriteHandler write;
    };
    void release(std::uint64_t id);

    std::vector<std::unique_ptr<Claim>> claims_;
    std::vector<Claim*> ports_;  // 65536 entries, null when unclaimed
    std::uint64_t nextId_ = 1;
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
