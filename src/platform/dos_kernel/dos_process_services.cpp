// Programs and memory: functions 00h, 31h, 48h-4Dh, 50h, 51h and 62h of
// INT 21h. A child of 4B00h runs on the same processor; its parent goes
// on after it with the registers it called DOS with.
#include "dos/path_rules.h"
#include "host/system/descriptor_calls.h"
#include "host/system/host_files.h"
#include "platform/dos_kernel/dos_errors.h"
#include "platform/dos_kernel/dos_kernel.h"
#include "platform/dos_kernel/guest_memory.h"
#include "platform/dos_kernel/program_loader.h"

namespace platform::dos_kernel {

namespace cpu = machine::cpu;

namespace {
// The largest image a program can have: conventional memory.
constexpr std::size_t kMostImageBytes = 0xA0000;
}  // namespace

// `failure` is what tells success from error: an empty result with `failure` 0 is an empty file.
std::string DosKernel::readProgram(const std::string& dosPath, std::uint16_t& failure) const {
    const Located located = locate(dosPath, error::kFileNotFound);
    failure = located.error;
    if (failure == 0 && (!located.exists || located.isDirectory)) failure = error::kFileNotFound;
    if (failure != 0) return {};
    const int descriptor = host::openBeneath(*located.root, located.relative, host::OpenWay::Read);
    if (descriptor < 0) return failure = error::fromHost(-descriptor), std::string();
    // One byte more than the limit is asked for, so a file that is too large shows itself by
    // filling it, without a separate look at its size.
    std::string image(kMostImageBytes + 1, '\0');
    const std::int64_t got = host::readAt(descriptor, image, 0);
    host::closeFile(descriptor);
    if (got < 0 || static_cast<std::size_t>(got) > kMostImageBytes) return failure = error::kInsufficientMemory, std::string();
    image.resize(static_cast<std::size_t>(got));
    return image;
}

std::string DosKernel::fullName(const std::string& dosPath) const {
    const dos::PathParts parts = dos::splitPath(dosPath);
    // A path without a drive takes the current one, and a path not from the root starts at the
    // current directory of the drive it names, which need not be the current drive.
    const char drive = parts.drive ? parts.drive : drives_.currentDrive();
    std::vector<std::string> names = parts.fromRoot ? std::vector<std::string>() : dos::splitDirectory(drives_.currentDirectory(drive));
    names = dos::walkNames(names, parts.names);
    std::string name = std::string(1, drive) + ":" + dos::joinDirectory(names);
    for (char& c : name) c = dos::upperLetter(c);
    return name;
}

std::vector<std::string> DosKernel::inheritedEnvironment(std::uint16_t segment) const {
    std::vector<std::string> variables;
    std::uint16_t off = 0;
    // The variables are zero-terminated strings one after another, and an empty one ends the list:
    // after the 8 characters of "PATH=C:\" at offset 0 the next starts at 9. The bound on `off`
    // ends the walk in a segment that has no such end.
    while (off < 0x7FFF && cpu_.readByte(segment, off) != 0) {
        std::string variable = peekText(cpu_, segment, off, 0x7FFF);
        off = static_cast<std::uint16_t>(off + variable.size() + 1);
        variables.push_back(std::move(variable));
    }
    return variables;
}

// Loads the program and makes it the current one; the call does not wait for it. The parent's
// registers and DTA are pushed on `processes_`, and `terminate` takes them from there to resume
// the parent. An error on the way returns before `processes_`, `currentPsp_` or `dta_` has
// changed.
void DosKernel::execute(Cpu& c) {
    const std::uint8_t sub = static_cast<std::uint8_t>(c.reg(cpu::AX));
    const std::string path = peekText(c, c.segment(cpu::DS), c.reg(cpu::DX), 128);
    const std::uint16_t es = c.segment(cpu::ES), bx = c.reg(cpu::BX);
    if (sub != 0x00 && sub != 0x03) return notBuilt(c, sub == 0x01 ? "INT 21h function 4B01h" : "INT 21h function 4Bh sub-function");
    std::uint16_t failure = 0;
    const std::string image = readProgram(path, failure);
    if (failure != 0) return fail(c, failure);
    if (sub == 0x03) {
        // An overlay makes no process: the caller goes on at once. The two words at ES:BX are
        // passed on from the block, which has another layout here than for 4B00h.
        failure = loadOverlay(c, image, peekWord(c, es, bx), peekWord(c, es, static_cast<std::uint16_t>(bx + 2)));
        return failure != 0 ? fail(c, failure) : succeed(c);
    }
    // The block holds the environment's segment at 0 and a far pointer to the command tail at 2,
    // offset before segment.
    const std::uint16_t envSegment = peekWord(c, es, bx);
    const std::uint16_t tailOff = peekWord(c, es, static_cast<std::uint16_t>(bx + 2));
    const std::uint16_t tailSeg = peekWord(c, es, static_cast<std::uint16_t>(bx + 4));
    // The tail area of a PSP is 128 bytes: the length byte, up to 126 characters and the closing
    // carriage return.
    const std::uint8_t tailLength = std::min<std::uint8_t>(c.readByte(tailSeg, tailOff), 126);
    // An environment segment of 0 means a copy of the parent's, found through the parent's PSP.
    // The tail's text starts one byte after its length.
    LoadRequest request{image, fullName(path), peekBytes(c, tailSeg, static_cast<std::uint16_t>(tailOff + 1), tailLength),
                        inheritedEnvironment(envSegment != 0 ? envSegment : peekWord(c, currentPsp_, psp::kEnvironment)),
                        currentPsp_, static_cast<std::uint32_t>(kDosSegment) << 16 | 0x01,
                        [this](char d) { return drives_.isMapped(d); }};
    const LoadedProgram loaded = loadProgram(c, blocks_, request);
    if (loaded.error != 0) return fail(c, loaded.error);
    // The child inherits its parent's handles.
    for (std::uint16_t h = 0; h < psp::kHandleCount; ++h) {
        // This runs while `currentPsp_` is still the parent's. Parent and child then share the
        // table entry, and with it the file position, so each copied handle adds a reference.
        const std::uint8_t entry = entryOf(h);
        if (!files_.at(entry)) continue;
        files_.addReference(entry);
        c.writeByte(loaded.psp, static_cast<std::uint16_t>(psp::kHandles + h), entry);
    }
    // Success is reported before the registers are copied, so that the parent resumes with that
    // answer; after the push it would no longer reach the saved copy.
    succeed(c);
    processes_.push_back({loaded.psp, c.registers(), dta_});
    currentPsp_ = loaded.psp;
    dta_ = physicalOf(loaded.psp, psp::kTail);
    transfer(c, loaded.entry);
}

// Ends the program on top of `processes_` and resumes the one that started it, or ends the whole
// run when none is left. `type` is 0 for a normal end and 3 for a program that stays resident.
void DosKernel::terminate(Cpu& c, std::uint8_t code, int type, std::uint16_t keepParagraphs) {
    if (processes_.empty()) return;
    const Process ending = processes_.back();
    processes_.pop_back();
    // Ctrl+C's and the critical error's vectors go back to what the PSP kept.
    for (const auto& [field, vector] : {std::pair{psp::kBreakVector, 0x23}, {psp::kCriticalVector, 0x24}}) {
        // The saved vectors lie in the ending program's PSP, so they are read back before its
        // memory is released.
        pokeWord(c, 0, static_cast<std::uint16_t>(vector * 4), peekWord(c, ending.psp, field));
        pokeWord(c, 0, static_cast<std::uint16_t>(vector * 4 + 2), peekWord(c, ending.psp, static_cast<std::uint16_t>(field + 2)));
    }
    if (type == 3) {
        // A resident program keeps its block, cut to the paragraphs asked for but no fewer than 6,
        // and its handles stay open.
        blocks_.resize(ending.psp, std::max<std::uint16_t>(keepParagraphs, 6));
    } else {
        // The handles are closed first, while the PSP that holds them still belongs to the
        // program.
        closeAll(ending.psp);
        blocks_.releaseOwnedBy(ending.psp);
    }
    // The type is the high byte and the code the low one: staying resident with code 5 gives
    // 0305h. The parent reads it with 4Dh.
    childStatus_ = static_cast<std::uint16_t>(type << 8 | code);
    line_.clear();
    lineActive_ = false;
    // With no parent there are no registers to go back to, so the processor's slice is ended
    // instead of a transfer.
    if (processes_.empty()) {
        ended_ = true;
        exitCode_ = code;
        exitType_ = type;
        c.endSlice();
        return;
    }
    currentPsp_ = processes_.back().psp;
    dta_ = ending.parentDta;
    transfer(c, ending.parent);
}

bool DosKernel::processService(Cpu& c, std::uint8_t function) {
    const std::uint16_t bx = c.reg(cpu::BX);
    switch (function) {
    case 0x00: terminate(c, 0, 0); return true;
    case 0x4C: terminate(c, static_cast<std::uint8_t>(c.reg(cpu::AX)), 0); return true;
    case 0x31: terminate(c, static_cast<std::uint8_t>(c.reg(cpu::AX)), 3, c.reg(cpu::DX)); return true;
    case 0x4D:
        c.setReg(cpu::AX, childStatus_);
        // The status can be read once; a second 4Dh gives 0.
        childStatus_ = 0;
        return succeed(c), true;
    case 0x4B: execute(c); return true;
    case 0x48: {
        const MemoryBlocks::Outcome got = blocks_.allocate(bx, currentPsp_);
        if (got.error != 0) {
            fail(c, got.error);
            // BX is set after `fail`, and tells the program the largest block it could have had.
            c.setReg(cpu::BX, got.largest);
            return true;
        }
        c.setReg(cpu::AX, got.segment);
        return succeed(c), true;
    }
    case 0x49: {
        const std::uint16_t failure = blocks_.release(c.segment(cpu::ES));
        return failure != 0 ? fail(c, failure) : succeed(c), true;
    }
    case 0x4A: {
        const MemoryBlocks::Outcome got = blocks_.resize(c.segment(cpu::ES), bx);
        if (got.error != 0) {
            fail(c, got.error);
            c.setReg(cpu::BX, got.largest);
            return true;
        }
        // A program that resizes its own block has its PSP's top of memory moved as well: PSP
        // 1000h with 200h paragraphs ends at 1200h.
        if (c.segment(cpu::ES) == currentPsp_) pokeWord(c, currentPsp_, psp::kTopOfMemory, static_cast<std::uint16_t>(currentPsp_ + bx));
        return succeed(c), true;
    }
    // This changes `currentPsp_` but not `processes_`, which `terminate` goes by.
    case 0x50: currentPsp_ = bx; return true;
    case 0x51:
    case 0x62: c.setReg(cpu::BX, currentPsp_); return true;
    default: return false;
    }
}

}  // namespace platform::dos_kernel
