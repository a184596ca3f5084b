/*
 * Builds a program's starting state in guest memory and hands back the registers it should begin
 * with, for the caller to put in force. The image is checked first, then memory is taken for the
 * environment and for the program, and both blocks are given to the new PSP. The PSP, its FCBs and
 * the image are written after that, with relocation last because it patches words already in
 * place. Overlay loading shares the header reading and the relocation but uses memory the caller
 * has chosen.
 */
#include "platform/dos_kernel/program_loader.h"

#include <algorithm>

#include "platform/dos_kernel/dos_errors.h"
#include "platform/dos_kernel/dos_names.h"
#include "platform/dos_kernel/guest_memory.h"

namespace platform::dos_kernel {

namespace cpu = machine::cpu;

namespace {

constexpr std::uint16_t kPspParagraphs = 0x10;
// The count byte at 80h, 126 bytes from 81h and the carriage return at FFh exactly fill the
// 256-byte PSP.
constexpr std::size_t kMostTail = 126;
// Paragraphs of stack and data a .COM program gets at least beyond its image.
constexpr std::uint32_t kComSpareParagraphs = 0x10;

// A little-endian word, or 0 when it does not lie wholly inside `bytes`. The casts to unsigned
// keep a byte of 80h or more from being sign-extended into the high half.
std::uint16_t wordAt(const std::string& bytes, std::size_t at) {
    if (at + 1 >= bytes.size()) return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

bool isMz(const std::string& image) { return image.size() >= 2 && image[0] == 'M' && image[1] == 'Z'; }

// The MZ header's fields that loading needs.
struct MzHeader {
    std::uint32_t imageStart = 0;
    std::uint32_t imageBytes = 0;
    std::uint16_t relocations = 0, relocationTable = 0;
    std::uint16_t minAlloc = 0, maxAlloc = 0;
    std::uint16_t ss = 0, sp = 0, cs = 0, ip = 0;
};

bool readMz(const std::string& image, MzHeader& header) {
    if (image.size() < 0x1C) return false;
    const std::uint32_t pages = wordAt(image, 4), lastBytes = wordAt(image, 2);
    header.imageStart = wordAt(image, 8) * 16u;
    // The last page counts only `lastBytes` bytes, or all 512 when that is 0: 3 pages with 80 in
    // the last give 1536 - 432 = 1104. With no pages this wraps around, which does no harm because
    // that case is rejected below. The cap lets a file shorter than its header claims load what it
    // has, and bytes beyond the total are not loaded.
    std::uint32_t total = pages * 512u - (lastBytes != 0 ? 512u - (lastBytes & 511u) : 0u);
    total = std::min<std::uint32_t>(total, static_cast<std::uint32_t>(image.size()));
    if (pages == 0 || header.imageStart > total) return false;
    header.imageBytes = total - header.imageStart;
    header.relocations = wordAt(image, 6);
    header.relocationTable = wordAt(image, 0x18);
    header.minAlloc = wordAt(image, 0x0A);
    header.maxAlloc = wordAt(image, 0x0C);
    header.ss = wordAt(image, 0x0E);
    header.sp = wordAt(image, 0x10);
    header.ip = wordAt(image, 0x14);
    header.cs = wordAt(image, 0x16);
    return header.relocationTable + 4u * header.relocations <= image.size();
}

// The image must already be in memory at `at`, since the words are patched there. With both `at`
// and `by` 1010h, the entry 0002:0005 points to 1012:0005, and a word of 0003h there becomes
// 1013h.
void relocate(cpu::Processor& processor, const std::string& image, const MzHeader& header, std::uint16_t at,
              std::uint16_t by) {
    for (std::uint32_t i = 0; i < header.relocations; ++i) {
        const std::size_t entry = header.relocationTable + 4u * i;
        const std::uint16_t seg = static_cast<std::uint16_t>(at + wordAt(image, entry + 2));
        const std::uint16_t off = wordAt(image, entry);
        pokeWord(processor, seg, off, static_cast<std::uint16_t>(peekWord(processor, seg, off) + by));
    }
}

// Each variable ends in a zero byte and one more zero ends the list; an empty list still gets two
// zeros. After it come a word of 1 and the program's full name.
std::string environmentBlock(const LoadRequest& request) {
    std::string block;
    for (const std::string& variable : request.environment) block += variable + '\0';
    if (block.empty()) block += '\0';
    block += '\0';
    // The explicit length keeps the zero byte, at which a plain literal would end.
    block += std::string("\x01\x00", 2);
    block += request.dosName + '\0';
    return block;
}

void writePsp(cpu::Processor& processor, std::uint16_t seg, std::uint16_t top, std::uint16_t environment,
              const LoadRequest& request) {
    // Clearing comes first, because the fields below are written over it and the gaps between them
    // must read as zero.
    pokeBytes(processor, seg, 0, std::string(256, '\0'));
    pokeBytes(processor, seg, 0, "\xCD\x20");
    pokeWord(processor, seg, psp::kTopOfMemory, top);
    processor.writeByte(seg, psp::kDosCall, 0x9A);
    pokeWord(processor, seg, psp::kDosCall + 1, static_cast<std::uint16_t>(request.dosCall));
    pokeWord(processor, seg, psp::kDosCall + 3, static_cast<std::uint16_t>(request.dosCall >> 16));
    // Saves the current vectors from the interrupt table at segment 0, four bytes each with the
    // offset first: 22h comes from 0000:0088.
    for (const auto& [field, vector] : {std::pair{psp::kTerminateVector, 0x22}, {psp::kBreakVector, 0x23},
                                        {psp::kCriticalVector, 0x24}}) {
        pokeWord(processor, seg, field, peekWord(processor, 0, static_cast<std::uint16_t>(vector * 4)));
        pokeWord(processor, seg, static_cast<std::uint16_t>(field + 2),
                 peekWord(processor, 0, static_cast<std::uint16_t>(vector * 4 + 2)));
    }
    pokeWord(processor, seg, psp::kParent, request.parentPsp);
    pokeBytes(processor, seg, psp::kHandles, std::string(psp::kHandleCount, '\xFF'));
    pokeWord(processor, seg, psp::kEnvironment, environment);
    // The size of the handle table and a far pointer to it, which here leads back to the table in
    // this same PSP.
    pokeWord(processor, seg, 0x32, psp::kHandleCount);
    pokeWord(processor, seg, 0x34, psp::kHandles);
    pokeWord(processor, seg, 0x36, seg);
    pokeBytes(processor, seg, 0x38, "\xFF\xFF\xFF\xFF");
    // The literal ends at its zero byte, so only 05h is written; the byte at 41h is zero from the
    // clearing above.
    pokeBytes(processor, seg, 0x40, "\x05\x00");
    pokeBytes(processor, seg, 0x50, "\xCD\x21\xCB");
    const std::string tail = request.tail.substr(0, kMostTail);
    // The count leaves out the carriage return that follows the text.
    processor.writeByte(seg, psp::kTail, static_cast<std::uint8_t>(tail.size()));
    pokeBytes(processor, seg, psp::kTail + 1, tail + '\r');
}

// The FCBs at 5Ch and 6Ch from the first two words of the tail; AL and AH
// of the program's first registers say whether their drives exist.
std::uint16_t writeFcbs(cpu::Processor& processor, std::uint16_t seg, const LoadRequest& request) {
    const FcbParse none;
    // Without a callback every drive counts as existing.
    const std::function<bool(char)> mapped = request.driveMapped ? request.driveMapped : [](char) { return true; };
    const FcbParse first = parseFcbName(request.tail, 1, none, mapped);
    // Starts where the first parse stopped, so the second FCB gets the next word.
    const FcbParse second = parseFcbName(std::string_view(request.tail).substr(first.consumed), 1, none, mapped);
    processor.writeByte(seg, psp::kFcb1, first.drive);
    pokeBytes(processor, seg, psp::kFcb1 + 1, first.name11);
    processor.writeByte(seg, psp::kFcb2, second.drive);
    pokeBytes(processor, seg, psp::kFcb2 + 1, second.name11);
    const std::uint16_t al = first.result == 0xFF ? 0xFF : 0, ah = second.result == 0xFF ? 0xFF : 0;
    return static_cast<std::uint16_t>(ah << 8 | al);
}

}  // namespace

LoadedProgram loadProgram(cpu::Processor& processor, MemoryBlocks& blocks, const LoadRequest& request) {
    LoadedProgram loaded;
    MzHeader header;
    const bool mz = isMz(request.image);
    if (mz && !readMz(request.image, header)) return loaded.error = error::kBadFormat, loaded;
    const std::uint32_t imageBytes = mz ? header.imageBytes : static_cast<std::uint32_t>(request.image.size());
    const std::uint32_t imageParagraphs = (imageBytes + 15) / 16;
    // For a .COM of 230h bytes: 10h for the PSP, 23h for the image and 10h spare, 43h in all. The
    // sums are 32 bits wide because an MZ header may ask for up to FFFFh paragraphs on top.
    std::uint32_t least = kPspParagraphs + imageParagraphs + (mz ? header.minAlloc : kComSpareParagraphs);
    std::uint32_t wanted = mz ? kPspParagraphs + imageParagraphs + header.maxAlloc : 0xFFFF;
    // The image starts at 100h and must leave the last word of the 64K segment for the stack.
    if (!mz && imageBytes > 0xFF00 - 2) return loaded.error = error::kBadFormat, loaded;

    const std::string environment = environmentBlock(request);
    // Taken before the program's block, which for a .COM claims the largest free block and might
    // leave nothing. The owner FFFFh only marks the block as used until the PSP's segment is
    // known; 0 would mean free.
    const MemoryBlocks::Outcome envBlock =
        blocks.allocate(static_cast<std::uint16_t>((environment.size() + 15) / 16), 0xFFFF);
    if (envBlock.error != 0) return loaded.error = envBlock.error, loaded;
    pokeFar(processor, physicalOf(envBlock.segment, 0), environment);

    const std::uint16_t largest = blocks.largestFree().largest;
    if (largest < least) {
        // A failed load must not keep the environment's memory.
        blocks.release(envBlock.segment);
        return loaded.error = error::kInsufficientMemory, loaded;
    }
    const std::uint16_t size = static_cast<std::uint16_t>(std::min<std::uint32_t>({wanted, largest, 0xFFFF}));
    const MemoryBlocks::Outcome block = blocks.allocate(size, 0xFFFF);
    const std::uint16_t seg = block.segment;
    // "C:\GAMES\GUESS.COM" becomes "GUESS". Without a separator the search result plus 1 wraps to
    // 0, so the whole name is kept.
    std::string name = request.dosName.substr(request.dosName.find_last_of("\\:") + 1);
    name = name.substr(0, name.find('.'));
    blocks.setOwner(envBlock.segment, seg, name);
    blocks.setOwner(seg, seg, name);
    writePsp(processor, seg, static_cast<std::uint16_t>(seg + size), envBlock.segment, request);

    cpu::Registers& entry = loaded.entry;
    entry.gpr[cpu::AX] = writeFcbs(processor, seg, request);
    entry.gpr[cpu::CX] = 0x00FF;
    entry.gpr[cpu::DX] = seg;
    entry.gpr[cpu::BP] = 0x091C;
    entry.seg[cpu::DS] = entry.seg[cpu::ES] = seg;
    entry.flags = static_cast<std::uint16_t>(machine::cpu::flag::IF | machine::cpu::flag::AlwaysOne);
    if (mz) {
        const std::uint16_t at = static_cast<std::uint16_t>(seg + kPspParagraphs);
        pokeFar(processor, physicalOf(at, 0), std::string_view(request.image).substr(header.imageStart, imageBytes));
        relocate(processor, request.image, header, at, at);
        entry.seg[cpu::SS] = static_cast<std::uint16_t>(at + header.ss);
        entry.gpr[cpu::SP] = header.sp;
        entry.seg[cpu::CS] = static_cast<std::uint16_t>(at + header.cs);
        entry.ip = header.ip;
    } else {
        pokeFar(processor, physicalOf(seg, 0x100), request.image);
        // The stack starts at the end of the block or of the 64K segment, whichever is lower: 43h
        // paragraphs give SP 042Eh, 1000h or more give FFFEh.
        const std::uint32_t top = std::min<std::uint32_t>(0x10000, size * 16u);
        const std::uint16_t sp = static_cast<std::uint16_t>(top - 2);
        // A near return from the program's top level pops this zero and lands at PSP:0000, on the
        // INT 20h that ends the program.
        pokeWord(processor, seg, sp, 0);
        entry.seg[cpu::SS] = entry.seg[cpu::CS] = seg;
        entry.gpr[cpu::SP] = sp;
        entry.ip = 0x100;
    }
    entry.gpr[cpu::SI] = entry.ip;
    entry.gpr[cpu::DI] = entry.gpr[cpu::SP];
    loaded.psp = seg;
    return loaded;
}

// The image is checked before anything is written, so a bad one leaves memory as it was. The size
// of the area at `segment` is not checked; the caller must have room for the image there.
std::uint16_t loadOverlay(cpu::Processor& processor, const std::string& image, std::uint16_t segment,
                          std::uint16_t relocation) {
    if (!isMz(image)) {
        pokeFar(processor, physicalOf(segment, 0), image);
        return 0;
    }
    MzHeader header;
    if (!readMz(image, header)) return error::kBadFormat;
    pokeFar(processor, physicalOf(segment, 0), std::string_view(image).substr(header.imageStart, header.imageBytes));
    relocate(processor, image, header, segment, relocation);
    return 0;
}

}  // namespace platform::dos_kernel
