// Files by handle: functions 3Ch-46h, 56h, 57h, 5Ah and 5Bh of INT 21h.
// Every name is resolved on the drive mapping and opened beneath its
// drive's folder (host::openBeneath), so no link leads off the drive.
#include <cstdio>

#include "dos/path_rules.h"
#include "host/system/descriptor_calls.h"
#include "host/system/host_files.h"
#include "platform/dos_kernel/dos_errors.h"
#include "platform/dos_kernel/dos_kernel.h"
#include "platform/dos_kernel/dos_names.h"
#include "platform/dos_kernel/guest_memory.h"
#include "platform/dos_kernel/program_loader.h"

namespace platform::dos_kernel {

namespace cpu = machine::cpu;

namespace {
// The limit handed to peekText for every path, so a name in guest memory with no ending zero
// cannot make the read run on.
constexpr std::size_t kMostPath = 128;
constexpr std::uint16_t kSeekError = 0x19;

std::string pathAt(const cpu::Processor& c, std::uint16_t seg, std::uint16_t off) { return peekText(c, seg, off, kMostPath); }
std::string pathAtDsDx(const cpu::Processor& c) { return pathAt(c, c.segment(cpu::DS), c.reg(cpu::DX)); }
}  // namespace

// Folders are opened on first use and kept in roots_, which is mutable so that this const lookup
// can fill it. Each drive letter has one object at a fixed address, and function 56h relies on
// that when it compares roots by pointer. The answer is null for an unmapped drive and for a
// mapped one whose folder is not valid.
const host::BeneathFolder* DosKernel::rootOf(char drive) const {
    auto found = roots_.find(drive);
    if (found == roots_.end()) {
        if (!drives_.isMapped(drive)) return nullptr;
        found = roots_.emplace(drive, std::make_unique<host::BeneathFolder>(drives_.hostFolder(drive))).first;
    }
    return found->second->valid() ? found->second.get() : nullptr;
}

// The shared first step for services that take a path. The name is checked and resolved, then
// turned into a path relative to its drive's folder, which is what the host calls take. A name
// that resolves but is not there is no error here: error stays 0 and exists is false, so each
// caller decides what that means.
DosKernel::Located DosKernel::locate(const std::string& dosPath, std::uint16_t missingError) const {
    Located located;
    const dos::PathParts parts = dos::splitPath(dosPath);
    if (!parts.wellFormed) return located.error = error::kPathNotFound, located;
    for (std::size_t i = 0; i < parts.names.size(); ++i) {
        if (fitsEightDotThree(parts.names[i])) continue;
        located.error = i + 1 == parts.names.size() && !parts.trailingSeparator ? missingError : error::kPathNotFound;
        return located;
    }
    // DOS keeps names in capitals: names found match in any case, and a
    // file or folder made is made with the capitals DOS would give it.
    std::string capitals = dosPath;
    for (char& ch : capitals) ch = dos::upperLetter(ch);
    const DosDrives::Resolved resolved = drives_.resolve(capitals);
    if (resolved.error != PathError::None) return located.error = error::kPathNotFound, located;
    // A path without a drive letter leaves parts.drive at zero and falls to the current drive.
    located.root = rootOf(parts.drive ? parts.drive : drives_.currentDrive());
    if (!located.root) return located.error = error::kPathNotFound, located;
    // The host path is made relative to the root so that later calls can start from the folder; a
    // path that turns out not to be inside it is refused as not found.
    const host::BeneathFolder::Relative inside = located.root->relativeOf(resolved.hostPath);
    if (!inside.inside) return located.error = error::kPathNotFound, located;
    located.relative = inside.path;
    located.exists = resolved.exists;
    located.isDirectory = resolved.isDirectory;
    return located;
}

// A handle is an index into the byte table in the current program's PSP, and the byte found there
// is an index into files_. A handle past the table gives kNone, the same as a closed one, so
// callers need only one test.
std::uint8_t DosKernel::entryOf(std::uint16_t handle) const {
    if (handle >= psp::kHandleCount) return OpenFiles::kNone;
    return cpu_.readByte(currentPsp_, static_cast<std::uint16_t>(psp::kHandles + handle));
}

// There is no range check here: the handle must be below kHandleCount, or the write lands
// elsewhere in the PSP. Callers get it from freeHandle, from a successful entryOf lookup or after
// their own test.
void DosKernel::setHandle(std::uint16_t handle, std::uint8_t entry) {
    cpu_.writeByte(currentPsp_, static_cast<std::uint16_t>(psp::kHandles + handle), entry);
}

// The lowest free handle, as DOS programs expect: one that closes handle 1 and opens a file gets 1
// back. When the table is full the result is -1.
int DosKernel::freeHandle() const {
    for (std::uint16_t h = 0; h < psp::kHandleCount; ++h)
        if (entryOf(h) == OpenFiles::kNone) return h;
    return -1;
}

// Reads the owner's PSP directly, since entryOf looks only at the current program. Each slot is
// emptied once its reference is dropped, so a second call for the same PSP drops nothing twice.
void DosKernel::closeAll(std::uint16_t owner) {
    for (std::uint16_t h = 0; h < psp::kHandleCount; ++h) {
        const auto at = static_cast<std::uint16_t>(psp::kHandles + h);
        const std::uint8_t entry = cpu_.readByte(owner, at);
        if (entry == OpenFiles::kNone) continue;
        files_.dropReference(entry);
        cpu_.writeByte(owner, at, OpenFiles::kNone);
    }
}

// Shared by open, create and temporary files. A device name skips the drive altogether and keeps
// the descriptor at -1; a file goes through locate and the host. On success AX holds the new
// handle. The way argument is a host::OpenWay passed as an int, and access is kept with the file
// for later reads and writes to test.
void DosKernel::openFile(Cpu& c, const std::string& path, int way, std::uint8_t access, bool create) {
    const OpenKind device = deviceNamed(path);
    int descriptor = -1;
    if (device == OpenKind::Free) {
        // When creating, a missing name is no failure in itself, so what locate reports as missing
        // is the path.
        const Located located = locate(path, create ? error::kPathNotFound : error::kFileNotFound);
        if (located.error != 0) return fail(c, located.error);
        if (located.isDirectory) return fail(c, error::kAccessDenied);
        if (!create && !located.exists) return fail(c, error::kFileNotFound);
        descriptor = host::openBeneath(*located.root, located.relative, static_cast<host::OpenWay>(way));
        // openBeneath returns a negated host error, so -ENOENT is turned back to ENOENT and
        // becomes DOS error 2.
        if (descriptor < 0) return fail(c, error::fromHost(-descriptor));
    }
    const int handle = freeHandle();
    const std::uint8_t entry = handle < 0 ? OpenFiles::kNone : files_.add(device == OpenKind::Free ? OpenKind::File : device, descriptor, access);
    // Either table may be full: the program's handles or the open files. The descriptor then
    // belongs to no entry, so it has to be closed here or it would leak.
    if (entry == OpenFiles::kNone) {
        if (descriptor >= 0) host::closeFile(descriptor);
        return fail(c, error::kTooManyOpenFiles);
    }
    setHandle(static_cast<std::uint16_t>(handle), entry);
    c.setReg(cpu::AX, static_cast<std::uint16_t>(handle));
    succeed(c);
}

// AX returns the number of bytes read. At the end of a file, and for devices other than the
// console, that is 0 with carry clear, which is how DOS marks the end.
void DosKernel::readHandle(Cpu& c) {
    OpenFile* file = files_.at(entryOf(c.reg(cpu::BX)));
    if (!file) return fail(c, error::kInvalidHandle);
    const std::uint16_t count = c.reg(cpu::CX);
    std::string bytes;
    if (file->kind == OpenKind::Console) {
        // Console input comes by whole lines, and what a read does not take waits in lineRest_. If
        // DIR is typed and CX is 2, this read gives DI and the next starts with R and the line
        // ending. While lineInput returns false, nothing is stored and AX is left alone.
        if (lineRest_.empty()) {
            if (!lineInput(c, 128)) return;
            lineRest_ = line_ + "\r\n";
            line_.clear();
            writeConsole(c, '\n');
        }
        bytes = lineRest_.substr(0, count);
        lineRest_.erase(0, bytes.size());
    } else if (file->kind == OpenKind::File) {
        if (file->access == 1) return fail(c, error::kAccessDenied);
        // The size of the string tells readAt how much to read, so it is set to the full count
        // first and cut down afterwards to what arrived. Guest memory past the bytes read stays
        // untouched.
        bytes.assign(count, '\0');
        const std::int64_t got = host::readAt(file->descriptor, bytes, file->position);
        if (got < 0) return fail(c, error::kAccessDenied);
        bytes.resize(static_cast<std::size_t>(got));
        file->position += got;
    }
    pokeBytes(c, c.segment(cpu::DS), c.reg(cpu::DX), bytes);
    c.setReg(cpu::AX, static_cast<std::uint16_t>(bytes.size()));
    succeed(c);
}

void DosKernel::writeHandle(Cpu& c) {
    OpenFile* file = files_.at(entryOf(c.reg(cpu::BX)));
    if (!file) return fail(c, error::kInvalidHandle);
    const std::uint16_t count = c.reg(cpu::CX);
    const std::string bytes = peekBytes(c, c.segment(cpu::DS), c.reg(cpu::DX), count);
    if (file->kind == OpenKind::Console) {
        // A break is looked for before the first character, so an interrupted write prints none of
        // its bytes.
        if (console_.takeBreak()) return breakRequested(c);
        for (const char b : bytes) writeConsole(c, static_cast<std::uint8_t>(b));
    } else if (file->kind == OpenKind::File) {
        if (file->access == 0) return fail(c, error::kAccessDenied);
        // Writing nothing sets the file's length to the position.
        const int failure = count == 0 ? host::truncateTo(file->descriptor, file->position)
                                       : host::writeAt(file->descriptor, bytes, file->position);
        // Here the host error is positive, unlike the one from openBeneath. The position moves
        // only after a successful write.
        if (failure != 0) return fail(c, error::fromHost(failure));
        file->position += count;
    }
    c.setReg(cpu::AX, count);
    succeed(c);
}

void DosKernel::seekHandle(Cpu& c) {
    OpenFile* file = files_.at(entryOf(c.reg(cpu::BX)));
    if (!file) return fail(c, error::kInvalidHandle);
    // CX:DX is one signed 32-bit distance. CX=FFFFh and DX=FFF0h make -16, which with AL=2 on a
    // file of 100 bytes leads to position 84.
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.reg(cpu::CX)) << 16 | c.reg(cpu::DX));
    const std::uint8_t from = static_cast<std::uint8_t>(c.reg(cpu::AX));
    if (from > 2) return fail(c, error::kInvalidFunction);
    std::int64_t base = 0;
    if (from == 1) base = file->position;
    if (from == 2 && file->kind == OpenKind::File) base = host::sizeOf(file->descriptor);
    // Devices stay at position 0. A file may be placed beyond its end, but a position before its
    // start is refused and the old one kept.
    const std::int64_t position = file->kind == OpenKind::File ? base + offset : 0;
    if (position < 0) return fail(c, kSeekError);
    file->position = position;
    // The new position goes back in DX:AX, high word in DX: 12345h gives DX=1 and AX=2345h.
    c.setReg(cpu::AX, static_cast<std::uint16_t>(position));
    c.setReg(cpu::DX, static_cast<std::uint16_t>(position >> 16));
    succeed(c);
}

void DosKernel::deviceControl(Cpu& c) {
    const std::uint8_t sub = static_cast<std::uint8_t>(c.reg(cpu::AX));
    // These two ask about a drive, so they are answered before BX is looked up as a handle.
    if (sub == 0x08 || sub == 0x09) {
        // Drives are fixed and local.
        c.setReg(cpu::AX, 1);
        c.setReg(cpu::DX, 0);
        return succeed(c);
    }
    OpenFile* file = files_.at(entryOf(c.reg(cpu::BX)));
    // Sub-functions 0, 1, 6 and 7 need an open handle, and the cases for 0 and 6 use file without
    // testing it again. The others go to the default below, whatever BX holds.
    if (sub <= 0x07 && sub != 0x02 && sub != 0x03 && sub != 0x04 && sub != 0x05 && !file)
        return fail(c, error::kInvalidHandle);
    switch (sub) {
    case 0x00: {
        // A file answers with the current drive's number, counting A as 0, so drive C gives 2. Bit
        // 7 is then clear; every device value below has it set, which is how programs tell the two
        // apart.
        std::uint16_t info = static_cast<std::uint16_t>(dos::upperLetter(drives_.currentDrive()) - 'A');
        if (file->kind == OpenKind::Console) info = 0x80D3;
        if (file->kind == OpenKind::Null) info = 0x8084;
        if (file->kind == OpenKind::Aux) info = 0x80C0;
        if (file->kind == OpenKind::Printer) info = 0xA0C0;
        c.setReg(cpu::DX, info);
        c.setReg(cpu::AX, info);
        return succeed(c);
    }
    case 0x01: return succeed(c);
    case 0x06: {
        bool ready = true;
        // Input is ready if a read could be served without waiting: the second half of an extended
        // key, the rest of a typed line or a new key.
        if (file->kind == OpenKind::Console) ready = pendingScan_ >= 0 || !lineRest_.empty() || console_.keyReady();
        if (file->kind == OpenKind::File) ready = file->position < host::sizeOf(file->descriptor);
        if (file->kind == OpenKind::Null) ready = false;
        c.setReg(cpu::AX, static_cast<std::uint16_t>((c.reg(cpu::AX) & 0xFF00) | (ready ? 0xFF : 0)));
        return succeed(c);
    }
    case 0x07:
        c.setReg(cpu::AX, static_cast<std::uint16_t>((c.reg(cpu::AX) & 0xFF00) | 0xFF));
        return succeed(c);
    default: {
        char name[48];
        std::snprintf(name, sizeof name, "INT 21h function 44h sub-function %02Xh", sub);
        return notBuilt(c, name);
    }
    }
}

void DosKernel::fileTime(Cpu& c) {
    OpenFile* file = files_.at(entryOf(c.reg(cpu::BX)));
    if (!file) return fail(c, error::kInvalidHandle);
    const std::uint8_t sub = static_cast<std::uint8_t>(c.reg(cpu::AX));
    if (sub > 1) return fail(c, error::kInvalidFunction);
    // Devices keep no time: the call succeeds and CX and DX stay as they were.
    if (file->kind != OpenKind::File) return succeed(c);
    if (sub == 1) {
        const std::uint16_t t = c.reg(cpu::CX), d = c.reg(cpu::DX);
        // The date packs years since 1980, month and day into 7, 4 and 5 bits; the time packs
        // hours, minutes and two-second units into 5, 6 and 5. A date of 1C21h is 1 January 1994,
        // and a time of 63C5h is 12:30:10.
        const host::LocalTime local{1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11, (t >> 5) & 63, (t & 31) * 2};
        const int failure = host::setModifiedTime(file->descriptor, host::secondsOfLocal(local));
        return failure != 0 ? fail(c, error::fromHost(failure)) : succeed(c);
    }
    const host::LocalTime local = host::localTimeOf(host::statusOf(file->descriptor).modifiedSeconds);
    // The year field cannot go below 1980, so earlier years become 0. An odd second is lost in the
    // halving: 59 is stored as 29 and reads back as 58.
    const int year = local.year < 1980 ? 0 : local.year - 1980;
    c.setReg(cpu::CX, static_cast<std::uint16_t>(local.hour << 11 | local.minute << 5 | local.second / 2));
    c.setReg(cpu::DX, static_cast<std::uint16_t>(year << 9 | local.month << 5 | local.day));
    succeed(c);
}

void DosKernel::fileAttributes(Cpu& c, const std::string& path) {
    const Located located = locate(path, error::kFileNotFound);
    if (located.error != 0) return fail(c, located.error);
    if (!located.exists) return fail(c, error::kFileNotFound);
    const std::uint8_t sub = static_cast<std::uint8_t>(c.reg(cpu::AX));
    if (sub > 1) return fail(c, error::kInvalidFunction);
    const host::DescriptorStatus status = host::statusBeneath(*located.root, located.relative);
    if (status.error != 0) return fail(c, error::fromHost(status.error));
    // Setting attributes is taken and changes nothing: the host keeps its own.
    if (sub == 0) c.setReg(cpu::CX, status.isFolder ? 0x10 : (status.writable ? 0x20 : 0x21));
    succeed(c);
}

void DosKernel::createTemporary(Cpu& c) {
    const std::uint16_t ds = c.segment(cpu::DS), dx = c.reg(cpu::DX);
    std::string folder = pathAt(c, ds, dx);
    if (!folder.empty() && !dos::isSeparator(folder.back())) folder += '\\';
    for (unsigned n = 0; n < 0x10000; ++n) {
        char name[16];
        // TMP and five hex digits make exactly eight characters; without the mask a larger number
        // would break the 8.3 limit that locate checks. With nextSearch_ at 1 the first try is
        // TMP01EEF, and a name already taken leads on to TMP01EF0.
        std::snprintf(name, sizeof name, "TMP%05X", (static_cast<unsigned>(nextSearch_) * 7919u + n) & 0xFFFFFu);
        const Located located = locate(folder + name, error::kPathNotFound);
        if (located.error != 0) return fail(c, located.error);
        if (located.exists) continue;
        openFile(c, folder + name, static_cast<int>(host::OpenWay::CreateNew), 2, true);
        // openFile reports only through the registers, so the carry flag tells whether the file
        // was made. The full name then replaces the folder in the caller's buffer.
        if ((c.flags() & cpu::flag::CF) == 0) pokeBytes(c, ds, dx, folder + name + '\0');
        return;
    }
    fail(c, error::kAccessDenied);
}

// True means the function belongs here, even if it failed; false lets dispatch ask the next group.
// That is why the failing returns below still end in true.
bool DosKernel::fileService(Cpu& c, std::uint8_t function) {
    const std::uint8_t al = static_cast<std::uint8_t>(c.reg(cpu::AX));
    switch (function) {
    case 0x3C: openFile(c, pathAtDsDx(c), static_cast<int>(host::OpenWay::CreateOrEmpty), 2, true); return true;
    case 0x5B: openFile(c, pathAtDsDx(c), static_cast<int>(host::OpenWay::CreateNew), 2, true); return true;
    case 0x5A: createTemporary(c); return true;
    case 0x3D: {
        // Only the low three bits choose the access; the sharing bits above them are ignored. The
        // value also indexes ways and is what readHandle and writeHandle test later: 0 reads, 1
        // writes, 2 does both.
        const std::uint8_t access = al & 7;
        if (access > 2) return fail(c, error::kInvalidAccess), true;
        const host::OpenWay ways[3] = {host::OpenWay::Read, host::OpenWay::Write, host::OpenWay::ReadWrite};
        openFile(c, pathAtDsDx(c), static_cast<int>(ways[access]), access, false);
        return true;
    }
    case 0x3E: {
        const std::uint16_t handle = c.reg(cpu::BX);
        if (!files_.at(entryOf(handle))) return fail(c, error::kInvalidHandle), true;
        // The reference must be dropped while the slot still names the entry; once it holds kNone
        // the entry can no longer be found.
        files_.dropReference(entryOf(handle));
        setHandle(handle, OpenFiles::kNone);
        return succeed(c), true;
    }
    case 0x3F: readHandle(c); return true;
    case 0x40: writeHandle(c); return true;
    case 0x41: {
        const Located located = locate(pathAtDsDx(c), error::kFileNotFound);
        if (located.error != 0) return fail(c, located.error), true;
        if (!located.exists) return fail(c, error::kFileNotFound), true;
        if (located.isDirectory) return fail(c, error::kAccessDenied), true;
        const int failure = located.root->unlink(located.relative);
        return failure != 0 ? fail(c, error::fromHost(failure)) : succeed(c), true;
    }
    case 0x42: seekHandle(c); return true;
    case 0x43: fileAttributes(c, pathAtDsDx(c)); return true;
    case 0x44: deviceControl(c); return true;
    case 0x45:
    case 0x46: {
        const std::uint8_t entry = entryOf(c.reg(cpu::BX));
        if (!files_.at(entry)) return fail(c, error::kInvalidHandle), true;
        // Function 45h takes the lowest free handle, 46h the one in CX. Both handles then name the
        // same entry and so share one file position. With BX=5 and CX=1, function 46h sends
        // standard output to the file on handle 5.
        int target = function == 0x45 ? freeHandle() : c.reg(cpu::CX);
        if (target < 0) return fail(c, error::kTooManyOpenFiles), true;
        if (target >= psp::kHandleCount) return fail(c, error::kInvalidHandle), true;
        const auto handle = static_cast<std::uint16_t>(target);
        if (files_.at(entryOf(handle))) files_.dropReference(entryOf(handle));
        files_.addReference(entry);
        setHandle(handle, entry);
        if (function == 0x45) c.setReg(cpu::AX, handle);
        return succeed(c), true;
    }
    case 0x56: {
        const Located from = locate(pathAtDsDx(c), error::kFileNotFound);
        const Located to = locate(pathAt(c, c.segment(cpu::ES), c.reg(cpu::DI)), error::kPathNotFound);
        // Both names are looked up before either is judged, and the old name's error wins when
        // both are wrong.
        if (from.error != 0 || to.error != 0) return fail(c, from.error != 0 ? from.error : to.error), true;
        if (!from.exists) return fail(c, error::kFileNotFound), true;
        if (to.exists) return fail(c, error::kAccessDenied), true;
        if (from.root != to.root) return fail(c, error::kNotSameDevice), true;
        const int failure = from.root->rename(from.relative, to.relative);
        return failure != 0 ? fail(c, error::fromHost(failure)) : succeed(c), true;
    }
    case 0x57: fileTime(c); return true;
    default: return false;
    }
}

}  // namespace platform::dos_kernel
