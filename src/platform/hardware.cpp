// I/O ports and software interrupts of the machine.
#include "platform/runtime.h"

using platform::runtime;

std::uint8_t PortRead(std::uint16_t port, Where where) {
    platform::enterOperation(where);
    std::uint8_t value = runtime().machine.io.read(port);
    // A DMA channel's address and count move with every transfer; the rest
    // change only when a device event says they do.
    const platform::WakeOn wakes = machine::DmaController::isTransferRegister(port) ? platform::WakeOn::Transfer
                                                                                   : platform::WakeOn::PortChange;
    platform::notePoll(platform::PollKind::PortRead, port, value, wakes);
    return value;
}

void PortWrite(std::uint16_t port, std::uint8_t value, Where where) {
    platform::enterOperation(where);
    runtime().machine.io.write(port, value);
    platform::noteActivity();
}

namespace {
std::uint64_t pack(const RegisterSet& r) {
    return (std::uint64_t{r.ax} << 48 | std::uint64_t{r.bx} << 32 | std::uint64_t{r.cx} << 16 | r.dx) ^
           (std::uint64_t{r.bp} << 40 | std::uint64_t{r.si} << 24 | std::uint64_t{r.di} << 8 | r.flags) * 31;
}
}  // namespace

void InvokeInterrupt(std::int16_t interruptNumber, const RegisterSet& in, RegisterSet& out, Where where) {
    platform::enterOperation(where);
    if (interruptNumber < 0 || interruptNumber > 255) RaiseFailure(Failure::IllegalFunctionCall, where);
    RegisterSet registers = in;
    runtime().machine.interrupts.invoke(static_cast<std::uint8_t>(interruptNumber), registers);
    out = registers;
    // The mouse driver answers from the pointer; of another handler nothing is known.
    const bool mouse = interruptNumber == machine::MouseDriver::kVector;
    const platform::WakeOn wakes = mouse ? platform::WakeOn::Pointer : platform::WakeOn::Everything;
    platform::notePoll(platform::PollKind::Interrupt, pack(in) * 257 + static_cast<std::uint64_t>(interruptNumber),
                       pack(out), wakes);
}
