/*
 * Sets up DOS's own memory, puts C++ services behind its interrupts and starts the first program.
 * install() has to run before start(), because the program is loaded into the block chain that
 * install() lays out. After that, INT 21h calls arrive in dispatch, which offers them to the
 * service groups in turn until one takes the function. Services answer through succeed and fail,
 * which set the carry flag and, on failure, AX and lastError_. Changes from one program's
 * registers to another's can go through transfer, which depends on the IRET stub that install()
 * writes.
 */
#include "platform/dos_kernel/dos_kernel.h"

#include <algorithm>
#include <cstdio>

#include "machine/bios/service_stubs.h"
#include "platform/dos_kernel/dos_errors.h"
#include "platform/dos_kernel/guest_memory.h"
#include "platform/dos_kernel/program_loader.h"

namespace platform::dos_kernel {

namespace cpu = machine::cpu;
using machine::bios::kStubSegment;
using machine::bios::stubOffset;

namespace {

// DOS's own segment: an IRET that control transfers go through, the far
// call that PSP:5 makes (the function in CL, back to the caller's near
// return), InDOS, the head of the block chain and the list of lists.
constexpr std::uint16_t kIretStub = 0x00;
constexpr std::uint16_t kCallFive = 0x01;
constexpr char kCallFiveCode[] = "\x58\x58\x55\x89\xE5\x87\x46\x02\x5D\x50\x88\xCC\xCD\x21\xCB";
}  // namespace

namespace dos_segment {
// The word just below the list of lists holds the first block's segment, where programs that walk
// the chain look for it, so these two offsets must stay 2 apart.
constexpr std::uint16_t kFirstBlockWord = 0x30;
constexpr std::uint16_t kListOfLists = 0x32;
}  // namespace dos_segment

// The processor, drives and console are held by reference and must outlive the kernel.
DosKernel::DosKernel(Cpu& processor, DosDrives& drives, Console& console, KernelClock clock)
    : cpu_(processor), drives_(drives), console_(console), clock_(std::move(clock)), blocks_(processor) {}

DosKernel::~DosKernel() = default;

void DosKernel::install() {
    // Clearing comes first, since it would wipe the stubs and table entries written after it.
    pokeBytes(cpu_, kDosSegment, 0, std::string(0x100, '\0'));
    cpu_.writeByte(kDosSegment, kIretStub, 0xCF);
    cpu_.writeByte(kDosSegment, 0x60, 0xCB);  // the country information's case map
    pokeBytes(cpu_, kDosSegment, kCallFive, std::string(kCallFiveCode, sizeof kCallFiveCode - 1));
    pokeWord(cpu_, kDosSegment, dos_segment::kFirstBlockWord, kFirstBlock);
    pokeBytes(cpu_, kDosSegment, dos_segment::kListOfLists + 4, "\xFF\xFF\xFF\xFF");
    // The chain covers segments 0100h up to A000h, which is 9F00h paragraphs or 636 KB.
    blocks_.reset(kFirstBlock, kEndOfMemory);

    // The services capture this, so the kernel must still exist whenever the processor runs one of
    // them.
    const auto serve = [this](std::uint8_t vector, cpu::Processor::Service service) {
        cpu_.setService(vector, std::move(service), kStubSegment, stubOffset(vector));
    };
    serve(0x20, [this](Cpu& c) { terminate(c, 0, 0); });
    serve(0x21, [this](Cpu& c) { dispatch(c); });
    serve(0x22, [this](Cpu& c) { terminate(c, 0, 0); });
    // Ctrl+C's default: the program ends.
    serve(0x23, [this](Cpu& c) { terminate(c, 0, 1); });
    // A critical error fails the call.
    serve(0x24, [](Cpu& c) { c.setReg(cpu::AX, static_cast<std::uint16_t>((c.reg(cpu::AX) & 0xFF00) | 3)); });
    serve(0x28, [](Cpu&) {});
    serve(0x29, [this](Cpu& c) { console_.write(static_cast<std::uint8_t>(c.reg(cpu::AX))); });
    serve(0x2F, [this](Cpu& c) { multiplex(c); });
    serve(0x67, [this](Cpu& c) {
        // AH=84h tells the program that the function is not there. The callback is tested first
        // because calling an empty std::function throws.
        c.setReg(cpu::AX, 0x8400);
        if (needs) needs("EMS (INT 67h)");
    });
}

// The program file is read before anything else, so a bad path fails with no memory taken and no
// state changed. The result is 0 or a DOS error.
std::uint16_t DosKernel::start(const std::string& dosPath, const std::string& tail) {
    std::uint16_t failure = 0;
    const std::string image = readProgram(dosPath, failure);
    if (failure != 0) return failure;
    std::vector<std::string> variables;
    // The name is matched only at the start and with its equals sign, so PATHEXT= does not count
    // as PATH=. A default is added only when the caller gave no value, which keeps a name from
    // appearing twice.
    const auto given = [this](const char* name) {
        return std::any_of(environment.begin(), environment.end(),
                           [name](const std::string& v) { return v.rfind(name, 0) == 0; });
    };
    if (!given("COMSPEC=")) variables.emplace_back("COMSPEC=C:\\COMMAND.COM");
    if (!given("PATH=")) variables.emplace_back("PATH=C:\\");
    if (!given("PROMPT=")) variables.emplace_back("PROMPT=$P$G");
    variables.insert(variables.end(), environment.begin(), environment.end());

    LoadRequest request{image, fullName(dosPath), tail, variables, 0,
                        static_cast<std::uint32_t>(kDosSegment) << 16 | kCallFive,
                        [this](char d) { return drives_.isMapped(d); }};
    const LoadedProgram loaded = loadProgram(cpu_, blocks_, request);
    if (loaded.error != 0) return loaded.error;
    // The first program has no other above it, so its PSP names itself as parent.
    pokeWord(cpu_, loaded.psp, psp::kParent, loaded.psp);
    const std::uint8_t standard[5] = {files_.console(), files_.console(), files_.console(), files_.aux(),
                                      files_.printer()};
    // Written straight to the new PSP, because setHandle works on currentPsp_, which still names
    // the previous program.
    for (std::uint16_t h = 0; h < 5; ++h) cpu_.writeByte(loaded.psp, static_cast<std::uint16_t>(psp::kHandles + h), standard[h]);
    // The processor's registers are saved as those to resume, so this has to come before the loops
    // below overwrite them with the program's own.
    processes_.push_back({loaded.psp, cpu_.registers(), 0});
    currentPsp_ = loaded.psp;
    dta_ = physicalOf(loaded.psp, psp::kTail);
    ended_ = false;
    const cpu::Registers& entry = loaded.entry;
    for (int s : {cpu::ES, cpu::CS, cpu::SS, cpu::DS}) cpu_.setSegment(static_cast<cpu::Segment>(s), entry.seg[s]);
    for (int r = 0; r < 8; ++r) cpu_.setReg(static_cast<cpu::Reg16>(r), entry.gpr[r]);
    cpu_.setIp(entry.ip);
    cpu_.setFlags(entry.flags);
    return 0;
}

// Relies on terminate taking a process off the list each time. The code is cut to a byte, so 256
// ends as 0.
void DosKernel::endAll(int code) {
    while (!processes_.empty()) terminate(cpu_, static_cast<std::uint8_t>(code), 0);
}

void DosKernel::dispatch(Cpu& c) {
    const std::uint8_t function = static_cast<std::uint8_t>(c.reg(cpu::AX) >> 8);
    if (consoleService(c, function) || fileService(c, function) || directoryService(c, function) ||
        processService(c, function) || miscService(c, function))
        return;
    char name[40];
    std::snprintf(name, sizeof name, "INT 21h function %02Xh", function);
    notBuilt(c, name);
}

void DosKernel::succeed(Cpu& c) { c.setFlags(static_cast<std::uint16_t>(c.flags() & ~cpu::flag::CF)); }

// The code is also kept in lastError_, so it outlasts the AX value that the program may overwrite.
void DosKernel::fail(Cpu& c, std::uint16_t code) {
    lastError_ = code;
    c.setReg(cpu::AX, code);
    c.setFlags(static_cast<std::uint16_t>(c.flags() | cpu::flag::CF));
}

// The call fails every time, but each name is reported once; the name therefore has to include the
// function number.
void DosKernel::notBuilt(Cpu& c, const std::string& what) {
    fail(c, error::kInvalidFunction);
    if (std::find(reported_.begin(), reported_.end(), what) != reported_.end()) return;
    reported_.push_back(what);
    if (unsupported) unsupported(what);
}

// Control goes to `to` through an IRET in DOS's segment, with the frame on
// the new stack: a service asked straight from INT runs that IRET; one a
// program's own handler chained on to pops the frame itself.
void DosKernel::transfer(Cpu& c, const cpu::Registers& to) {
    // The frame takes six bytes: IP, CS and flags, from low to high. With SP at FFFEh it starts at
    // FFF8h, and the IRET that pops it brings SP back to FFFEh.
    const std::uint16_t sp = static_cast<std::uint16_t>(to.gpr[cpu::SP] - 6);
    pokeWord(c, to.seg[cpu::SS], sp, to.ip);
    pokeWord(c, to.seg[cpu::SS], static_cast<std::uint16_t>(sp + 2), to.seg[cpu::CS]);
    pokeWord(c, to.seg[cpu::SS], static_cast<std::uint16_t>(sp + 4), to.flags);
    for (int r = 0; r < 8; ++r) c.setReg(static_cast<cpu::Reg16>(r), to.gpr[r]);
    // Has to follow the loop, which has just set SP to its value without the frame.
    c.setReg(cpu::SP, sp);
    // CS is left out because it must point at the stub for now; the target's CS waits in the
    // frame.
    for (int s : {cpu::ES, cpu::SS, cpu::DS}) c.setSegment(static_cast<cpu::Segment>(s), to.seg[s]);
    c.setSegment(cpu::CS, kDosSegment);
    c.setIp(kIretStub);
    c.setFlags(to.flags);
}

}  // namespace platform::dos_kernel
