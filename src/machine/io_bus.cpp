#include "machine/io_bus.h"

namespace machine {

IoBus::IoBus() : ports_(65536, nullptr) {}
IoBus::~IoBus() = default;

void IoBus::claim(std::uint16_t first, int count, ReadHandler read, WriteHandler write) {
    claims_.push_back(std::make_unique<Claim>(Claim{std::move(read), std::move(write)}));
    for (int i = 0; i < count && first + i < 65536; ++i) ports_[first + i] = claims_.back().get();
}

void IoBus::release(std::uint16_t first, int count) {
    for (int i = 0; i < count && first + i < 65536; ++i) ports_[first + i] = nullptr;
}

std::uint8_t IoBus::read(std::uint16_t port) {
    Claim* claim = ports_[port];
    std::uint8_t value = (claim && claim->read) ? claim->read(port) : 0xFF;
    if (log_) log_->recordRead(port, value);
    return value;
}

void IoBus::write(std::uint16_t port, std::uint8_t value) {
    if (log_) log_->recordWrite(port, value);
    Claim* claim = ports_[port];
    if (claim && claim->write) claim->write(port, value);
}

}  // namespace machine
