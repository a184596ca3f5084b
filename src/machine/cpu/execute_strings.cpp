// The string instructions, alone and repeated. A repeated one runs as many
// repetitions as are left of the slice (each counts as an instruction),
// then, if CX is not yet 0, goes back to its first prefix: the next slice or
// an interrupt between repetitions takes it up from there, as on the chip.
#include "machine/cpu/alu.h"
#include "machine/cpu/processor.h"

namespace machine::cpu {

template <typename Body>
void Processor::repeat(Body body, bool compares, bool comparesBoth) {
    if (rep_ == Rep::None) {
        body();
        return;
    }
    const bool whileEqual = rep_ == Rep::WhileEqual;
    for (;;) {
        if (r16(CX) == 0) return;
        body();
        if (overrun_) {
            // The faulting repetition is counted off; one that faulted on
            // its write has counted off the next as well.
            // CMPS, whose first read is ES:DI, has not.
            if (!comparesBoth) r16(CX) = static_cast<std::uint16_t>(r16(CX) - (overrunOnWrite_ ? 2 : 1));
            return;
        }
        --r16(CX);
        if (compares && ((regs_.flags & flag::ZF) != 0) != whileEqual) return;
        if (r16(CX) == 0) return;
        if (count_ >= stopAt_ || attention_) {
            regs_.ip = startIp_;
            return;
        }
        ++count_;
    }
}

void Processor::stringOp(std::uint8_t op) {
    snapshot();
    const bool word = op & 1;
    const auto delta = static_cast<std::uint16_t>((regs_.flags & flag::DF) ? (word ? -2 : -1) : (word ? 2 : 1));
    const int src = seg(DS);
    std::uint16_t& si = r16(SI);
    std::uint16_t& di = r16(DI);
    const auto advance = [delta](std::uint16_t& r) { r = static_cast<std::uint16_t>(r + delta); };
    std::uint16_t& f = regs_.flags;
    // A word that overruns its segment faults with the index register of
    // that access already stepped on, and nothing after it done.
    switch (op) {
        case 0xA4: repeat([&] { wr8(ES, di, rd8(src, si)); advance(si); advance(di); }, false); break;
        case 0xA5: repeat([&] {
            const auto v = rd16(src, si);
            advance(si);
            if (overrun_) return;
            wr16(ES, di, v);
            advance(di);
        }, false); break;
        case 0xA6: repeat([&] { alu::sub<std::uint8_t>(f, rd8(src, si), rd8(ES, di), 0); advance(si); advance(di); }, true); break;
        case 0xA7: repeat([&] {
            // The word at ES:DI is read first.
            const auto b = rd16(ES, di);
            advance(di);
            if (overrun_) return;
            const auto a = rd16(src, si);
            advance(si);
            if (!overrun_) alu::sub<std::uint16_t>(f, a, b, 0);
        }, true, true); break;
        case 0xAA: repeat([&] { wr8(ES, di, r8(AX)); advance(di); }, false); break;
        case 0xAB: repeat([&] { wr16(ES, di, r16(AX)); advance(di); }, false); break;
        case 0xAC: repeat([&] { r8(AX) = rd8(src, si); advance(si); }, false); break;
        case 0xAD: repeat([&] { const auto v = rd16(src, si); advance(si); if (!overrun_) r16(AX) = v; }, false); break;
        case 0xAE: repeat([&] { alu::sub<std::uint8_t>(f, r8(AX), rd8(ES, di), 0); advance(di); }, true); break;
        case 0xAF: repeat([&] { const auto v = rd16(ES, di); advance(di); if (!overrun_) alu::sub<std::uint16_t>(f, r16(AX), v, 0); }, true); break;
        case 0x6C: repeat([&] { wr8(ES, di, portIn8(r16(DX))); advance(di); }, false); break;
        case 0x6D: repeat([&] { wr16(ES, di, portIn16(r16(DX))); advance(di); }, false); break;
        case 0x6E: repeat([&] { portOut8(r16(DX), rd8(src, si)); advance(si); }, false); break;
        default: repeat([&] { const auto v = rd16(src, si); advance(si); if (!overrun_) portOut16(r16(DX), v); }, false); break;
    }
    // The registers stay as the overrun left them.
    if (overrun_) saved_ = regs_;
}

}  // namespace machine::cpu
