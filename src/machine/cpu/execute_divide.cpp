// DIV and IDIV (F6h/F7h reg 6 and 7), with the arithmetic flags the chip
// leaves behind when the divide faults: the handler of interrupt 0 sees them
// in the FLAGS word on its stack.
#include "machine/cpu/alu.h"
#include "machine/cpu/processor.h"

namespace machine::cpu {

namespace {

// The flags the divide microcode leaves when it faults. A divisor of 0 stops
// it on its first step, which passes the dividend's low half through the ALU
// (DIV shifted right once, IDIV as it is; IDIV also sets AF). Otherwise DIV
// runs its shift-and-subtract loop although the quotient will not fit: the
// remainder starts as the high half less the divisor, and each step shifts
// in the next bit of the low half and subtracts the divisor, keeping the
// difference when it did not borrow or a bit was shifted out of the top. The
// loop stops after one step less than the width and faults with the flags
// of its last subtraction.
template <typename T>
std::uint16_t unsignedDivideErrorFlags(std::uint16_t flags, std::uint32_t n, std::uint32_t v) {
    constexpr unsigned w = alu::kBits<T>;
    constexpr std::uint32_t mask = alu::kMask<T>;
    if (v == 0) {
        alu::logic<T>(flags, (n >> 1) & mask);
        return flags;
    }
    std::uint32_t rest = ((n >> w) - v) & mask;
    std::uint32_t low = n & mask;
    for (unsigned i = 1; i < w; ++i) {
        const std::uint32_t out = rest >> (w - 1);
        const std::uint32_t shifted = ((rest << 1) | (low >> (w - 1))) & mask;
        low = (low << 1) & mask;
        alu::sub<T>(flags, shifted, v, 0);
        rest = (out || shifted >= v) ? (shifted - v) & mask : shifted;
    }
    return flags;
}

// IDIV runs the whole loop on the magnitudes, starting from the high half
// and keeping a difference only when it did not borrow, then compares the
// magnitude left with the divisor's: the remainder less the divisor for a
// positive dividend, the divisor less the remainder for a negative one, so
// that equal counts as below only for the latter. Equal magnitudes leave a
// remainder of 0. The flags it faults with: SF, ZF and PF are the remainder's
// with the dividend's sign, AF is set, and CF and OF say that the magnitude
// was below the divisor's, the other way round for a negative divisor.
template <typename T>
std::uint16_t signedDivideErrorFlags(std::uint16_t flags, std::uint32_t n, std::uint32_t v) {
    constexpr unsigned w = alu::kBits<T>;
    constexpr std::uint32_t mask = alu::kMask<T>;
    if (v == 0) {
        alu::logic<T>(flags, n & mask);
        return static_cast<std::uint16_t>(flags | flag::AF);
    }
    const bool negativeDividend = (n >> (2 * w - 1)) & 1;
    const bool negativeDivisor = (v >> (w - 1)) & 1;
    const std::uint64_t wide = std::uint64_t{1} << (2 * w);
    const auto dividend = static_cast<std::uint64_t>(negativeDividend ? wide - n : n) & (wide - 1);
    const std::uint32_t divisor = (negativeDivisor ? mask + 1 - v : v) & mask;
    auto rest = static_cast<std::uint32_t>(dividend >> w) & mask;
    auto low = static_cast<std::uint32_t>(dividend) & mask;
    for (unsigned i = 0; i < w; ++i) {
        const std::uint32_t shifted = ((rest << 1) | (low >> (w - 1))) & mask;
        low = (low << 1) & mask;
        if (shifted >= divisor) rest = shifted - divisor;
        else rest = shifted;
    }
    const bool below = (negativeDividend ? rest <= divisor : rest < divisor) != negativeDivisor;
    if (rest == divisor) rest = 0;
    alu::logic<T>(flags, (negativeDividend ? mask + 1 - rest : rest) & mask);
    return static_cast<std::uint16_t>(flags | flag::AF | (below ? flag::CF | flag::OF : 0));
}

}  // namespace

void Processor::divideError(bool word, std::uint32_t n, std::uint32_t v, bool isSigned) {
    std::uint16_t& f = regs_.flags;
    if (isSigned) f = word ? signedDivideErrorFlags<std::uint16_t>(f, n, v) : signedDivideErrorFlags<std::uint8_t>(f, n, v);
    else f = word ? unsignedDivideErrorFlags<std::uint16_t>(f, n, v) : unsignedDivideErrorFlags<std::uint8_t>(f, n, v);
    fault(0);
}

// A quotient that does not fit, or a divisor of 0, is a divide error.
void Processor::divide(bool word, bool isSigned, std::uint32_t v) {
    if (word) {
        const std::uint32_t n = (static_cast<std::uint32_t>(r16(DX)) << 16) | r16(AX);
        if (v == 0) return divideError(true, n, v, isSigned);
        if (!isSigned) {
            const std::uint32_t q = n / v;
            if (q > 0xFFFF) return divideError(true, n, v, false);
            r16(AX) = static_cast<std::uint16_t>(q);
            r16(DX) = static_cast<std::uint16_t>(n % v);
            return;
        }
        const std::int64_t sn = static_cast<std::int32_t>(n), sd = static_cast<std::int16_t>(v);
        const std::int64_t q = sn / sd;
        if (q > 0x7FFF || q < -0x8000) return divideError(true, n, v, true);
        r16(AX) = static_cast<std::uint16_t>(q);
        r16(DX) = static_cast<std::uint16_t>(sn % sd);
        return;
    }
    const std::uint32_t n = r16(AX);
    if (v == 0) return divideError(false, n, v, isSigned);
    if (!isSigned) {
        const std::uint32_t q = n / v;
        if (q > 0xFF) return divideError(false, n, v, false);
        r8(AX) = static_cast<std::uint8_t>(q);
        r8(4) = static_cast<std::uint8_t>(n % v);
        return;
    }
    const std::int32_t sn = static_cast<std::int16_t>(n), sd = static_cast<std::int8_t>(v);
    const std::int32_t q = sn / sd;
    if (q > 0x7F || q < -0x80) return divideError(false, n, v, true);
    r8(AX) = static_cast<std::uint8_t>(q);
    r8(4) = static_cast<std::uint8_t>(sn % sd);
}

}  // namespace machine::cpu
