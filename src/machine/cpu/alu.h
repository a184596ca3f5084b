#pragma once
// Arithmetic with the flags a 286 leaves, for bytes and words. Each function
// takes the FLAGS word, returns the result and sets the arithmetic flags in
// place; the others are kept.
#include <array>
#include <cstdint>

#include "machine/cpu/registers.h"

namespace machine::cpu::alu {

template <typename T>
constexpr unsigned kBits = sizeof(T) * 8;
template <typename T>
constexpr std::uint32_t kSign = 1u << (kBits<T> - 1);
template <typename T>
constexpr std::uint32_t kMask = (1u << kBits<T>) - 1;

constexpr std::array<std::uint8_t, 256> kParity = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned ones = 0;
        for (unsigned b = i; b; b >>= 1) ones += b & 1;
        table[i] = (ones & 1) ? 0 : flag::PF;
    }
    return table;
}();

[[gnu::always_inline]] inline std::uint16_t bit(bool on, std::uint16_t f) { return on ? f : 0; }

// SF, ZF and PF of a result already cut to its width.
template <typename T>
[[gnu::always_inline]] inline std::uint16_t signZeroParity(std::uint32_t r) {
    return static_cast<std::uint16_t>(bit(r & kSign<T>, flag::SF) | bit(r == 0, flag::ZF) | kParity[r & 0xFF]);
}

[[gnu::always_inline]] inline void put(std::uint16_t& f, std::uint16_t which, std::uint16_t value) {
    f = static_cast<std::uint16_t>((f & ~which) | value);
}

template <typename T>
[[gnu::always_inline]] inline T add(std::uint16_t& f, std::uint32_t a, std::uint32_t b, std::uint32_t carry) {
    const std::uint32_t r = a + b + carry;
    const std::uint32_t m = r & kMask<T>;
    put(f, flag::Arith,
        static_cast<std::uint16_t>(bit((r >> kBits<T>) & 1, flag::CF) | ((a ^ b ^ r) & flag::AF) |
                                   signZeroParity<T>(m) | bit(((a ^ r) & (b ^ r)) & kSign<T>, flag::OF)));
    return static_cast<T>(m);
}

template <typename T>
[[gnu::always_inline]] inline T sub(std::uint16_t& f, std::uint32_t a, std::uint32_t b, std::uint32_t borrow) {
    const std::uint32_t r = a - b - borrow;
    const std::uint32_t m = r & kMask<T>;
    put(f, flag::Arith,
        static_cast<std::uint16_t>(bit((r >> kBits<T>) & 1, flag::CF) | ((a ^ b ^ r) & flag::AF) |
                                   signZeroParity<T>(m) | bit(((a ^ b) & (a ^ r)) & kSign<T>, flag::OF)));
    return static_cast<T>(m);
}

template <typename T>
[[gnu::always_inline]] inline T logic(std::uint16_t& f, std::uint32_t r) {
    put(f, flag::Arith, signZeroParity<T>(r & kMask<T>));
    return static_cast<T>(r);
}

// INC and DEC keep CF.
template <typename T>
[[gnu::always_inline]] inline T inc(std::uint16_t& f, std::uint32_t a) {
    const std::uint16_t cf = f & flag::CF;
    const T r = add<T>(f, a, 1, 0);
    put(f, flag::CF, cf);
    return r;
}
template <typename T>
[[gnu::always_inline]] inline T dec(std::uint16_t& f, std::uint32_t a) {
    const std::uint16_t cf = f & flag::CF;
    const T r = sub<T>(f, a, 1, 0);
    put(f, flag::CF, cf);
    return r;
}

// The eight operations of the ALU opcodes and of group 80h-83h, by their
// number: ADD OR ADC SBB AND SUB XOR CMP. CMP returns `a` unchanged.
template <typename T>
[[gnu::always_inline]] inline T op(int which, std::uint16_t& f, std::uint32_t a, std::uint32_t b) {
    switch (which) {
        case 0: return add<T>(f, a, b, 0);
        case 1: return logic<T>(f, a | b);
        case 2: return add<T>(f, a, b, f & flag::CF);
        case 3: return sub<T>(f, a, b, f & flag::CF);
        case 4: return logic<T>(f, a & b);
        case 5: return sub<T>(f, a, b, 0);
        case 6: return logic<T>(f, a ^ b);
        default: sub<T>(f, a, b, 0); return static_cast<T>(a);
    }
}

// Rotates and shifts, by their number in the group's reg field: ROL ROR RCL
// RCR SHL SHR SAL(=SHL) SAR. The count is already cut to 5 bits; a count of
// 0 changes nothing. Done one bit at a time, as the flags of the last step
// are the ones left.
template <typename T>
[[gnu::always_inline]] inline T shift(int which, std::uint16_t& f, std::uint32_t v, unsigned count) {
    if (count == 0) return static_cast<T>(v);
    constexpr unsigned top = kBits<T> - 1;
    std::uint32_t cf = f & flag::CF;
    std::uint32_t before = v;
    for (unsigned i = 0; i < count; ++i) {
        before = v;
        switch (which) {
            case 0: cf = (v >> top) & 1; v = ((v << 1) | cf) & kMask<T>; break;
            case 1: cf = v & 1; v = (v >> 1) | (cf << top); break;
            case 2: { const std::uint32_t out = (v >> top) & 1; v = ((v << 1) | cf) & kMask<T>; cf = out; break; }
            case 3: { const std::uint32_t out = v & 1; v = (v >> 1) | (cf << top); cf = out; break; }
            case 4: case 6: cf = (v >> top) & 1; v = (v << 1) & kMask<T>; break;
            case 5: cf = v & 1; v >>= 1; break;
            default: cf = v & 1; v = (v >> 1) | (v & kSign<T>); break;
        }
    }
    const bool of = ((v ^ before) >> top) & 1;
    std::uint16_t out = static_cast<std::uint16_t>(bit(cf, flag::CF) | bit(of, flag::OF));
    if (which >= 4) {
        // Shifts set SF, ZF and PF from the result; AF is left clear.
        put(f, flag::Arith, static_cast<std::uint16_t>(out | signZeroParity<T>(v)));
    } else {
        put(f, flag::CF | flag::OF, out);
    }
    return static_cast<T>(v);
}

}  // namespace machine::cpu::alu
