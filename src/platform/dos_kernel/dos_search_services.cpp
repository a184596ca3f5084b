// Directories, drives and the search for files: functions 0Eh, 19h, 1Ah,
// 2Fh, 36h, 39h-3Bh, 47h, 4Eh and 4Fh of INT 21h.
#include <algorithm>

#include "dos/path_rules.h"
#include "host/system/descriptor_calls.h"
#include "platform/dos_kernel/dos_errors.h"
#include "platform/dos_kernel/dos_kernel.h"
#include "platform/dos_kernel/dos_names.h"
#include "platform/dos_kernel/guest_memory.h"

namespace platform::dos_kernel {

namespace cpu = machine::cpu;

// What a search found, handed out one entry at a time (the DTA holds the
// search's number at offset 0Dh).
struct DosKernel::Search {
    // `findFirst` fills the whole list at once and `findNext` moves `next` along it, so files made
    // or deleted on the host in between do not disturb a running search.
    struct Found {
        std::string name;  // as the DTA shows it, "README.TXT"
        std::uint8_t attributes = 0;
        std::uint16_t time = 0, date = 0;
        std::uint32_t sizeBytes = 0;
    };
    std::vector<Found> found;
    std::size_t next = 0;
};

namespace {
constexpr std::size_t kMostSearches = 64;
constexpr std::uint8_t kFolder = 0x10;

}  // namespace

// Lists the folder, keeps the entries that match the pattern and the attributes in CX, and notes
// the search's slot in the DTA. The first entry is then handed out by `findNext`, so both
// functions fill the DTA in the same way.
void DosKernel::findFirst(Cpu& c) {
    const std::string pattern = peekText(c, c.segment(cpu::DS), c.reg(cpu::DX), 128);
    const std::uint8_t wanted = static_cast<std::uint8_t>(c.reg(cpu::CX));
    const std::size_t cut = pattern.find_last_of("\\/:");
    // "C:\SRC\*.C" is cut into the folder "C:\SRC\" and the name "*.C". The dot added for `locate`
    // makes it look up the folder itself.
    const std::string folder = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    const Located located = locate(folder.empty() ? "." : folder + ".", error::kPathNotFound);
    if (located.error != 0 || !located.isDirectory) return fail(c, error::kPathNotFound);
    const std::string matching = paddedPattern(name);
    auto search = std::make_shared<Search>();
    const host::FolderHandle listed = located.root->openFolder(located.relative);
    if (!listed.valid()) return fail(c, error::kPathNotFound);
    std::vector<std::string> names;
    // The root of a drive, whose relative path is ".", has no dot entries; other folders list them
    // first.
    if (located.relative != ".") names = {".", ".."};
    for (const host::FolderEntry& entry : host::listFolder(listed.get())) names.push_back(entry.name);
    // Sorting makes the order independent of the host's listing, and starts after the two dot
    // entries so that they stay in front.
    std::sort(names.begin() + (located.relative != "." ? 2 : 0), names.end());
    for (const std::string& entry : names) {
        // A host name that does not fit 8.3 is left out, as `paddedName` would cut it to a name
        // that the program could not open.
        if (!fitsEightDotThree(entry) || !matchesPadded(paddedName(entry), matching)) continue;
        // A link is listed by what it leads to, when that lies on the drive.
        const host::DescriptorStatus status = host::statusBeneath(*located.root, located.relative / entry);
        if (status.error != 0) continue;
        // Folders appear when CX has bit 10h; files appear whatever the other bits say.
        if (status.isFolder && (wanted & kFolder) == 0) continue;
        const host::LocalTime t = host::localTimeOf(status.modifiedSeconds);
        Search::Found found;
        for (const char ch : entry) found.name.push_back(dos::upperLetter(ch));
        // 20h is the archive bit, and 21h adds read-only for a file the host does not let be
        // written.
        found.attributes = status.isFolder ? kFolder : (status.writable ? 0x20 : 0x21);
        // Seconds are kept in steps of two to fit five bits: 13:45:30 packs to 6DAFh.
        found.time = static_cast<std::uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
        // Years count from 1980, and earlier ones are held at 1980, as a negative number would
        // spill into the other bits. 15 March 2024 packs to 586Fh.
        found.date = static_cast<std::uint16_t>((t.year < 1980 ? 0 : t.year - 1980) << 9 | t.month << 5 | t.day);
        found.sizeBytes = status.isFolder ? 0 : static_cast<std::uint32_t>(status.sizeBytes);
        search->found.push_back(found);
    }
    // With nothing found the function returns before it takes a slot or writes to the DTA.
    if (search->found.empty()) return fail(c, error::kNoMoreFiles);
    const std::uint32_t number = nextSearch_++;
    if (searches_.size() < kMostSearches) searches_.push_back(search);
    else searches_[number % kMostSearches] = search;
    // At most 64 searches are kept. Once the list is full a new search replaces the one in its
    // slot: number 70 goes to slot 6.
    const std::uint32_t slot = number % kMostSearches;
    c.writeByte(static_cast<std::uint16_t>(dta_ >> 4), static_cast<std::uint16_t>(dta_ & 0xF),
                static_cast<std::uint8_t>(dos::upperLetter(drives_.currentDrive()) - 'A' + 1));
    pokeFar(c, dta_ + 1, matching);
    pokeFar(c, dta_ + 12, std::string(1, static_cast<char>(wanted)));
    // The slot takes bytes 13 and 14, low byte first, and `findNext` reads it from there.
    pokeFar(c, dta_ + 13, std::string{static_cast<char>(slot), static_cast<char>(slot >> 8), 0, 0});
    findNext(c);
}

// The search is found through the current DTA alone, so a program can keep several going by
// switching DTAs.
void DosKernel::findNext(Cpu& c) {
    // The linear address becomes a segment with an offset below 16: 12345h is read as 1234h:0005h.
    const std::uint16_t seg = static_cast<std::uint16_t>(dta_ >> 4), off = static_cast<std::uint16_t>(dta_ & 0xF);
    const std::uint16_t slot = peekWord(c, seg, static_cast<std::uint16_t>(off + 13));
    // The slot comes from the program's memory and may hold anything, so it is checked before it
    // is used as an index.
    if (slot >= searches_.size()) return fail(c, error::kNoMoreFiles);
    Search& search = *searches_[slot];
    if (search.next >= search.found.size()) return fail(c, error::kNoMoreFiles);
    const Search::Found& found = search.found[search.next++];
    std::string entry(2, '\0');
    entry[0] = static_cast<char>(found.attributes);
    // One byte is left for the attributes, so that time, date and size follow without a gap, each
    // low byte first.
    entry.pop_back();
    for (const std::uint32_t v : {std::uint32_t{found.time}, std::uint32_t{found.date}}) {
        entry.push_back(static_cast<char>(v));
        entry.push_back(static_cast<char>(v >> 8));
    }
    for (int i = 0; i < 4; ++i) entry.push_back(static_cast<char>(found.sizeBytes >> (8 * i)));
    std::string name = found.name;
    name.resize(13, '\0');
    // From offset 21 come the attributes (1 byte), time (2), date (2), size (4) and the name in
    // 13, which is 8 + 1 + 3 and a closing zero. A DTA thus needs 43 bytes.
    pokeFar(c, dta_ + 21, entry + name);
    succeed(c);
}

// The parent folder is opened and the last name made or removed inside it.
void DosKernel::makeOrRemoveFolder(Cpu& c, bool make) {
    const Located located = locate(peekText(c, c.segment(cpu::DS), c.reg(cpu::DX), 128), error::kPathNotFound);
    if (located.error != 0) return fail(c, located.error);
    if (make && located.exists) return fail(c, error::kAccessDenied);
    if (!make && !located.isDirectory) return fail(c, error::kPathNotFound);
    const std::filesystem::path parent = located.relative.parent_path();
    // A name directly in the drive's root has an empty parent path, so "." stands in for it.
    const host::FolderHandle folder = located.root->openFolder(parent.empty() ? std::filesystem::path(".") : parent);
    if (!folder.valid()) return fail(c, error::kPathNotFound);
    const std::string name = located.relative.filename().string();
    if (!host::isPlainName(name)) return fail(c, error::kAccessDenied);
    const int failure = make ? host::makeFolderIn(folder.get(), name) : host::removeFolderIn(folder.get(), name);
    if (failure != 0) return fail(c, error::fromHost(failure, error::kPathNotFound));
    succeed(c);
}

// Functions that take a drive number count differently: 0Eh and 19h have 0 for A:, while 36h and
// 47h have 0 for the current drive and 1 for A:.
bool DosKernel::directoryService(Cpu& c, std::uint8_t function) {
    const std::uint8_t dl = static_cast<std::uint8_t>(c.reg(cpu::DX));
    const auto setAl = [&c](std::uint8_t v) { c.setReg(cpu::AX, static_cast<std::uint16_t>((c.reg(cpu::AX) & 0xFF00) | v)); };
    switch (function) {
    case 0x0E:
        // An unmapped drive leaves the current one as it was, and AL still answers 26; a program
        // finds out by asking with 19h.
        if (dl < 26 && drives_.isMapped(static_cast<char>('A' + dl))) drives_.setCurrentDrive(static_cast<char>('A' + dl));
        setAl(26);
        return true;
    case 0x19: setAl(static_cast<std::uint8_t>(drives_.currentDrive() - 'A')); return true;
    case 0x1A: dta_ = physicalOf(c.segment(cpu::DS), c.reg(cpu::DX)); return true;
    case 0x2F:
        c.setSegment(cpu::ES, static_cast<std::uint16_t>(dta_ >> 4));
        c.setReg(cpu::BX, static_cast<std::uint16_t>(dta_ & 0xF));
        return true;
    case 0x36: {
        const char drive = dl == 0 ? drives_.currentDrive() : static_cast<char>('A' + dl - 1);
        if (!drives_.isMapped(drive)) return c.setReg(cpu::AX, 0xFFFF), true;
        // The same free space on every host: 128 MiB in 4 KiB clusters.
        c.setReg(cpu::AX, 8);
        // 8 sectors of 512 bytes make a 4096-byte cluster, and 8000h free ones make 128 MiB; DX is
        // the total number of clusters, not the free ones.
        c.setReg(cpu::BX, 0x8000);
        c.setReg(cpu::CX, 512);
        c.setReg(cpu::DX, 0xFFFF);
        return true;
    }
    case 0x39: makeOrRemoveFolder(c, true); return true;
    case 0x3A: makeOrRemoveFolder(c, false); return true;
    case 0x3B: {
        const std::string path = peekText(c, c.segment(cpu::DS), c.reg(cpu::DX), 128);
        const Located located = locate(path, error::kPathNotFound);
        // The folder is checked on the host first, and `changeDirectory` then records it for the
        // drive.
        if (located.error != 0 || !located.isDirectory) return fail(c, error::kPathNotFound), true;
        return drives_.changeDirectory(path) == PathError::None ? succeed(c) : fail(c, error::kPathNotFound), true;
    }
    case 0x47: {
        const char drive = dl == 0 ? drives_.currentDrive() : static_cast<char>('A' + dl - 1);
        if (!drives_.isMapped(drive)) return fail(c, error::kInvalidDrive), true;
        // The first character is dropped, as 47h answers without the leading backslash; the root
        // comes out as an empty string.
        std::string directory = drives_.currentDirectory(drive).substr(1);
        for (char& ch : directory) ch = dos::upperLetter(ch);
        // The program's buffer is 64 bytes, so the text is cut to 63 and a zero.
        pokeBytes(c, c.segment(cpu::DS), c.reg(cpu::SI), directory.substr(0, 63) + '\0');
        c.setReg(cpu::AX, 0x0100);
        return succeed(c), true;
    }
    case 0x4E: findFirst(c); return true;
    case 0x4F: findNext(c); return true;
    default: return false;
    }
}

}  // namespace platform::dos_kernel
