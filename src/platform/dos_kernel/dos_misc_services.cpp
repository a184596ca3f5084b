// The rest of INT 21h that programs ask: vectors (25h, 35h), the version
// (30h), date and time (2Ah-2Dh), Ctrl+Break checking (33h), InDOS (34h),
// the switch character (37h), the country (38h), parsing a name into an
// FCB (29h), the extended error (59h) and the list of lists (52h); and
// INT 2Fh, where nothing is installed.
#include <cstdio>

#include "platform/dos_kernel/dos_kernel.h"
#include "platform/dos_kernel/dos_names.h"
#include "platform/dos_kernel/guest_memory.h"

namespace platform::dos_kernel {

namespace cpu = machine::cpu;

namespace {

// AH is kept: AX 2A00h with the value 2 becomes 2A02h.
void setAl(cpu::Processor& c, std::uint8_t value) {
    c.setReg(cpu::AX, static_cast<std::uint16_t>((c.reg(cpu::AX) & 0xFF00) | value));
}

// `month` must be 1 to 12, since it indexes the table unchecked. February has 29 days in 2000,
// which 400 divides, but 28 in 1900.
int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// 0 Sunday; Zeller's congruence.
int weekday(int year, int month, int day) {
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year. For 1 January 1980 the sum is 1 + 36 + 1979 + 494 - 19 + 4 =
    // 2495, so h is 3.
    if (month < 3) month += 12, year -= 1;
    const int h = (day + 13 * (month + 1) / 5 + year + year / 4 - year / 100 + year / 400) % 7;
    // The congruence gives 0 for Saturday; adding 6 modulo 7 makes Sunday 0, so the 3 above
    // becomes 2, a Tuesday.
    return (h + 6) % 7;
}

}  // namespace

// The time is worked out afresh at each call as the start held in `clock_` plus the elapsed
// milliseconds, and nothing is written back. Without an `elapsedMilliseconds` callback it stands
// still at the start.
void DosKernel::dateAndTime(Cpu& c, std::uint8_t function) {
    if (function == 0x2B || function == 0x2D) return setAl(c, 0xFF);  // the machine's clock is not set by programs
    const std::uint64_t elapsed = clock_.elapsedMilliseconds ? clock_.elapsedMilliseconds() : 0;
    std::uint64_t seconds = static_cast<std::uint64_t>(clock_.hour * 3600 + clock_.minute * 60 + clock_.second) + elapsed / 1000;
    int year = clock_.year, month = clock_.month, day = clock_.day;
    // Whole days move from the seconds into the date, before the date and the time part ways. A
    // start at 23:59:50 plus 15 seconds gives 86405: the date goes on by one day and 5 seconds
    // remain.
    for (; seconds >= 86400; seconds -= 86400)
        if (++day > daysInMonth(year, month)) {
            day = 1;
            if (++month > 12) month = 1, ++year;
        }
    if (function == 0x2A) {
        c.setReg(cpu::CX, static_cast<std::uint16_t>(year));
        c.setReg(cpu::DX, static_cast<std::uint16_t>(month << 8 | day));
        return setAl(c, static_cast<std::uint8_t>(weekday(year, month, day)));
    }
    // The hour goes to CH and the minute to CL, the second to DH and the hundredths to DL: 3725
    // seconds give CX 0102h and DH 5. The hundredths come from `elapsed` alone, as the start is
    // held in whole seconds.
    c.setReg(cpu::CX, static_cast<std::uint16_t>((seconds / 3600) << 8 | (seconds / 60 % 60)));
    c.setReg(cpu::DX, static_cast<std::uint16_t>((seconds % 60) << 8 | (elapsed % 1000 / 10)));
}

void DosKernel::countryInfo(Cpu& c) {
    if (static_cast<std::uint8_t>(c.reg(cpu::AX)) != 0) return notBuilt(c, "INT 21h function 38h sub-function");
    // The United States' conventions: month-day-year, "$", "," and ".".
    std::string info(34, '\0');
    // The zero fill ends each of these one-character strings, so the separators need no
    // terminators of their own.
    info[2] = '$';
    info[7] = ',';
    info[9] = '.';
    info[11] = '-';
    info[13] = ':';
    info[16] = 2;
    info[18] = 0x60;  // the case map: a RETF in DOS's segment
    info[20] = static_cast<char>(kDosSegment);
    info[22] = ',';
    pokeBytes(c, c.segment(cpu::DS), c.reg(cpu::DX), info);
    c.setReg(cpu::BX, 1);
    c.setReg(cpu::AX, 1);
    succeed(c);
}

// The block at ES:DI is read before it is written, because the flags in AL can ask to keep its
// drive, name or extension. Byte 0 is the drive and bytes 1 to 11 are the padded name.
void DosKernel::parseName(Cpu& c) {
    const std::uint16_t ds = c.segment(cpu::DS), si = c.reg(cpu::SI), es = c.segment(cpu::ES), di = c.reg(cpu::DI);
    FcbParse previous;
    previous.drive = c.readByte(es, di);
    previous.name11 = peekBytes(c, es, static_cast<std::uint16_t>(di + 1), 11);
    const FcbParse parsed = parseFcbName(peekText(c, ds, si, 128), static_cast<std::uint8_t>(c.reg(cpu::AX)), previous,
                                         [this](char d) { return drives_.isMapped(d); });
    c.writeByte(es, di, parsed.drive);
    pokeBytes(c, es, static_cast<std::uint16_t>(di + 1), parsed.name11);
    // SI is left at the first character not taken, so a program can go on to parse a second name
    // from there.
    c.setReg(cpu::SI, static_cast<std::uint16_t>(si + parsed.consumed));
    setAl(c, parsed.result);
}

void DosKernel::multiplex(Cpu& c) {
    if (c.reg(cpu::AX) == 0x4300) {
        if (needs) needs("XMS (INT 2Fh function 43h)");
        return;
    }
    // Nothing is installed: AL stays 0 for an installation check.
}

// Returns false, with no register touched, for a function number that has no case here.
bool DosKernel::miscService(Cpu& c, std::uint8_t function) {
    const std::uint8_t al = static_cast<std::uint8_t>(c.reg(cpu::AX));
    switch (function) {
    case 0x25:
        // A vector is four bytes in segment 0, offset first and then segment: interrupt 21h has
        // its words at 84h and 86h.
        pokeWord(c, 0, static_cast<std::uint16_t>(al * 4), c.reg(cpu::DX));
        pokeWord(c, 0, static_cast<std::uint16_t>(al * 4 + 2), c.segment(cpu::DS));
        return true;
    case 0x35:
        c.setReg(cpu::BX, peekWord(c, 0, static_cast<std::uint16_t>(al * 4)));
        c.setSegment(cpu::ES, peekWord(c, 0, static_cast<std::uint16_t>(al * 4 + 2)));
        return true;
    case 0x30:
        // AL is the major version and AH the minor, so this reads as 5.0; subfunction 06h of 33h
        // repeats it in BX and the two must agree.
        c.setReg(cpu::AX, 0x0005);
        c.setReg(cpu::BX, 0xFF00);
        c.setReg(cpu::CX, 0);
        return true;
    case 0x2A:
    case 0x2B:
    case 0x2C:
    case 0x2D: dateAndTime(c, function); return true;
    case 0x33:
        // DH survives in the subfunctions that answer in DL.
        if (al == 0x00) c.setReg(cpu::DX, static_cast<std::uint16_t>((c.reg(cpu::DX) & 0xFF00) | (breakChecking_ ? 1 : 0)));
        else if (al == 0x01) breakChecking_ = (c.reg(cpu::DX) & 0xFF) != 0;
        else if (al == 0x05) c.setReg(cpu::DX, static_cast<std::uint16_t>((c.reg(cpu::DX) & 0xFF00) | 3));
        else if (al == 0x06) c.setReg(cpu::BX, 0x0005), c.setReg(cpu::DX, 0);
        else setAl(c, 0xFF);
        return true;
    case 0x34:
        // The answer is a far pointer in ES:BX, not the flag's value, so a program may keep it and
        // read the byte later.
        c.setSegment(cpu::ES, kDosSegment);
        c.setReg(cpu::BX, 0x20);
        return true;
    case 0x37:
        if (al == 0x00) c.setReg(cpu::DX, static_cast<std::uint16_t>((c.reg(cpu::DX) & 0xFF00) | '/'));
        setAl(c, al <= 1 ? 0 : 0xFF);
        return true;
    case 0x38: countryInfo(c); return true;
    case 0x29: parseName(c); return true;
    case 0x52:
        c.setSegment(cpu::ES, kDosSegment);
        c.setReg(cpu::BX, 0x32);
        return true;
    case 0x59:
        c.setReg(cpu::AX, lastError_);
        c.setReg(cpu::BX, lastError_ == 0 ? 0 : 0x0D01);  // class: unknown, action: retry
        // CH is replaced and CL kept.
        c.setReg(cpu::CX, static_cast<std::uint16_t>((c.reg(cpu::CX) & 0x00FF) | 0x0100));
        return true;
    default: return false;
    }
}

}  // namespace platform::dos_kernel
