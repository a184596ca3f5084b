/*
 * Routes port accesses through a table with one entry per port, pointing at the claim that answers
 * it. A separate list owns the claims, and a PortClaim keeps just the bus and an id with which to
 * end its own. Reads and writes look up the table, call the handler found there and report to the
 * log.
 */
#include "machine/io_bus.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace machine {

namespace {
constexpr int kPortCount = 65536;
}  // namespace

PortClaim::PortClaim(PortClaim&& other) noexcept
    : bus_(std::exchange(other.bus_, nullptr)), id_(std::exchange(other.id_, 0)) {}

PortClaim& PortClaim::operator=(PortClaim&& other) noexcept {
    if (this != &other) {
        release();
        bus_ = std::exchange(other.bus_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void PortClaim::release() {
    if (!bus_) return;
    std::exchange(bus_, nullptr)->release(id_);
    id_ = 0;
}

IoBus::IoBus() : ports_(kPortCount, nullptr) {}

IoBus::~IoBus() { assert(claims_.empty() && "a port claim outlived its bus"); }

PortClaim IoBus::claim(std::uint16_t first, int count, ReadHandler read, WriteHandler write) {
    // Sixteen ports from 0xFFF8 are cut to 65536 - 65528 = 8; a negative count covers none.
    const int covered = std::clamp(count, 0, kPortCount - first);
    // Allocated one by one, since the port table's raw pointers must survive growth of the list.
    claims_.push_back(std::make_unique<Claim>(Claim{nextId_, first, covered, std::move(read), std::move(write)}));
    for (int i = 0; i < covered; ++i) ports_[static_cast<std::size_t>(first + i)] = claims_.back().get();
    return PortClaim(this, nextId_++);
}

void IoBus::release(std::uint64_t id) {
    auto found = std::find_if(claims_.begin(), claims_.end(), [id](const auto& c) { return c->id == id; });
    if (found == claims_.end()) return;
    const Claim* claim = found->get();
    for (int i = 0; i < claim->count; ++i) {
        Claim*& port = ports_[static_cast<std::size_t>(claim->first + i)];
        // A port taken over by a later claim points elsewhere and is left alone.
        if (port == claim) port = nullptr;
    }
    claims_.erase(found);
}

std::uint8_t IoBus::read(std::uint16_t port) {
    Claim* claim = ports_[port];
    std::uint8_t value = (claim && claim->read) ? claim->read(port) : 0xFF;
    if (log_) log_->recordRead(port, value);
    return value;
}

void IoBus::write(std::uint16_t port, std::uint8_t value) {
    // Logged before the handler runs, so accesses the handler makes itself follow this one.
    if (log_) log_->recordWrite(port, value);
    Claim* claim = ports_[port];
    if (claim && claim->write) claim->write(port, value);
}

}  // namespace machine
