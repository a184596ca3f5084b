// The DOS kernel on a processor of its own with a temporary drive: small
// programs (made with nasm from the sources in programs/) print, read a
// line, work with files, run a child, load as MZ; and what a program may
// not do (memory it cannot have, a function not built, a link off the
// drive) is refused as DOS refuses it.
#include "platform/dos_kernel/dos_kernel.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "machine/conventional_memory.h"
#include "machine/io_bus.h"
#include "support/temp_folder.h"

namespace platform::dos_kernel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Runs small machine-code programs under DosKernel and checks their exit codes, console output,
// registers and files. Pc joins the processor, memory, a drive C: backed by a temporary folder,
// the kernel and this console, which collects output and hands out queued keys. A test puts a
// program on the drive, starts it by name and then runs it, in that order. Where a single DOS call
// is the subject, the test sets the registers itself after the start and executes just a few
// instructions.
struct FakeConsole : Console {
    std::string written;
    std::deque<std::uint16_t> keys;
    void write(std::uint8_t character) override { written.push_back(static_cast<char>(character)); }
    bool keyReady() override { return !keys.empty(); }
    // The queue must not be empty: front and pop_front on an empty deque are undefined, so
    // keyReady has to be asked first.
    std::uint16_t takeKey() override {
        const std::uint16_t key = keys.front();
        keys.pop_front();
        return key;
    }
    bool takeBreak() override { return false; }
    void type(const std::string& text) {
        // Going through uint8_t keeps the high byte zero; a negative char would otherwise be
        // sign-extended into it.
        for (const char c : text) keys.push_back(static_cast<std::uint8_t>(c));
    }
};

// The order of the members matters. cpu is built from memory and io, and kernel from cpu, drives
// and console, so those must be declared, and thus constructed, earlier.
struct Pc {
    fs::path drive = test::makeTempFolder("dos-kernel");
    machine::ConventionalMemory memory;
    machine::IoBus io;
    machine::cpu::Processor cpu{memory, io, nullptr};
    DosDrives drives;
    FakeConsole console;
    DosKernel kernel{cpu, drives, console, {}};
    std::vector<std::string> unsupported;

    Pc() {
        drives.mapDrive('C', drive);
        // The lambda holds `this`, so a Pc has to stay where it was made; a copy or a move would
        // leave the kernel reporting to the old object.
        kernel.unsupported = [this](const std::string& what) { unsupported.push_back(what); };
        kernel.install();
    }
    ~Pc() { fs::remove_all(drive); }
    void put(const std::string& name, const Bytes& bytes) {
        std::ofstream(drive / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    }
    // A missing file reads as empty text, so a test that needs to know whether a file exists asks
    // the file system.
    std::string file(const std::string& name) const {
        std::ifstream in(drive / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs until the program ends or waits; the Stop of the last slice.
    machine::cpu::Stop run() {
        // This value is returned unchanged when the program has already ended before the first
        // slice.
        machine::cpu::Stop stop = machine::cpu::Stop::Budget;
        // The limit of 100 slices keeps a program that loops forever from hanging the test; the
        // caller then finds ended() still false. Waiting stops early, and run may be called again
        // once more keys are typed.
        for (int slice = 0; slice < 100 && !kernel.ended(); ++slice) {
            stop = cpu.run(100000);
            if (stop == machine::cpu::Stop::Waiting) break;
        }
        return stop;
    }
};

TEST(DosKernel, PrintsWithFunction09AndEndsWithItsExitCode) {
    Pc pc;
    // mov ah,9 / mov dx,msg / int 21h / mov ax,4C07h / int 21h / msg 'Hi$'
    pc.put("HI.COM", {0xB4, 0x09, 0xBA, 0x0C, 0x01, 0xCD, 0x21, 0xB8, 0x07, 0x4C, 0xCD, 0x21, 'H', 'i', '$'});
    ASSERT_EQ(pc.kernel.start("C:\\HI.COM", ""), 0);
    pc.run();
    EXPECT_TRUE(pc.kernel.ended());
    // 4C07h holds the function in its high byte and the exit code 7 in its low byte. The '$' marks
    // the end of the text and is not printed.
    EXPECT_EQ(pc.kernel.exitCode(), 7);
    EXPECT_EQ(pc.console.written, "Hi");
}

TEST(DosKernel, ALineTypedForFunction0AWaitsForItsKeysAndIsEchoed) {
    Pc pc;
    // mov byte [200h],16 / mov ah,0Ah / mov dx,200h / int 21h / mov al,[201h] / mov ah,4Ch / int 21h
    pc.put("LINE.COM", {0xC6, 0x06, 0x00, 0x02, 0x10, 0xB4, 0x0A, 0xBA, 0x00, 0x02, 0xCD, 0x21, 0xA0, 0x01, 0x02,
                        0xB4, 0x4C, 0xCD, 0x21});
    ASSERT_EQ(pc.kernel.start("LINE.COM", ""), 0);
    pc.console.type("ab");
    // No Enter has been typed yet, so the call cannot finish: the two keys are taken and the
    // program stays inside function 0Ah.
    EXPECT_EQ(pc.run(), machine::cpu::Stop::Waiting);
    EXPECT_FALSE(pc.kernel.ended());
    // The x is echoed and then rubbed out with backspace, space, backspace. That leaves a, b and
    // c, and the count at 201h leaves out the closing return, hence 3.
    pc.console.type("x\bc\r");
    pc.run();
    ASSERT_TRUE(pc.kernel.ended());
    EXPECT_EQ(pc.kernel.exitCode(), 3);  // "abc"
    EXPECT_EQ(pc.console.written, "abx\b \bc\r");
}

TEST(DosKernel, FilesAreCreatedWrittenRenamedReadAndFound) {
    Pc pc;
    pc.put("FILES.COM",
           {0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0x7C, 0x01, 0xCD, 0x21, 0x72, 0x6D, 0x89, 0xC3, 0xB4, 0x40, 0xB9, 0x05, 0x00,
            0xBA, 0x8E, 0x01, 0xCD, 0x21, 0xB4, 0x3E, 0xCD, 0x21, 0xB4, 0x56, 0xBA, 0x7C, 0x01, 0xBF, 0x82, 0x01, 0xCD,
            0x21, 0x72, 0x51, 0xB8, 0x00, 0x3D, 0xBA, 0x82, 0x01, 0xCD, 0x21, 0x72, 0x47, 0x89, 0xC3, 0xB4, 0x3F, 0xB9,
            0x14, 0x00, 0xBA, 0x94, 0x01, 0xCD, 0x21, 0xA2, 0x93, 0x01, 0xB4, 0x3E, 0xCD, 0x21, 0xB4, 0x40, 0xBB, 0x01,
            0x00, 0xB9, 0x05, 0x00, 0xBA, 0x94, 0x01, 0xCD, 0x21, 0xB4, 0x4E, 0x31, 0xC9, 0xBA, 0x88, 0x01, 0xCD, 0x21,
            0x72, 0x1C, 0xB4, 0x40, 0xBB, 0x01, 0x00, 0xB9, 0x05, 0x00, 0xBA, 0x9E, 0x00, 0xCD, 0x21, 0xB4, 0x4F, 0xCD,
            0x21, 0x73, 0x09, 0xB8, 0x00, 0x4C, 0x02, 0x06, 0x93, 0x01, 0xCD, 0x21, 0xB4, 0x4C, 0xCD, 0x21, 0x61, 0x2E,
            0x74, 0x78, 0x74, 0x00, 0x42, 0x2E, 0x54, 0x58, 0x54, 0x00, 0x2A, 0x2E, 0x54, 0x58, 0x54, 0x00, 0x68, 0x65,
            0x6C, 0x6C, 0x6F, 0x00});
    ASSERT_EQ(pc.kernel.start("FILES.COM", ""), 0);
    pc.run();
    ASSERT_TRUE(pc.kernel.ended());
    EXPECT_EQ(pc.kernel.exitCode(), 5);  // the bytes read back
    // The console text joins the contents read back and the name found by the search.
    EXPECT_EQ(pc.console.written, "helloB.TXT");
    // Read from the host's side, which shows that the new name and the contents really reached the
    // folder behind C:.
    EXPECT_EQ(pc.file("B.TXT"), "hello");
    EXPECT_FALSE(fs::exists(pc.drive / "a.txt"));
}

TEST(DosKernel, AChildRunByFunction4B00GivesItsStatusToFunction4D) {
    Pc pc;
    pc.put("PARENT.COM", {0xBC, 0xFE, 0x0F, 0xB4, 0x4A, 0xBB, 0x00, 0x01, 0xCD, 0x21, 0x72, 0x1B, 0x8C, 0x0E, 0x3B,
                          0x01, 0xB8, 0x00, 0x4B, 0xBA, 0x2D, 0x01, 0xBB, 0x37, 0x01, 0xCD, 0x21, 0x72, 0x0A, 0xB4,
                          0x4D, 0xCD, 0x21, 0xFE, 0xC0, 0xB4, 0x4C, 0xCD, 0x21, 0xB4, 0x4C, 0xB0, 0xEE, 0xCD, 0x21,
                          0x43, 0x48, 0x49, 0x4C, 0x44, 0x2E, 0x43, 0x4F, 0x4D, 0x00, 0x00, 0x00, 0x45, 0x01, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x20, 0x39, 0x0D});
    // Its exit code is the first digit of its command tail.
    pc.put("CHILD.COM", {0xA0, 0x82, 0x00, 0x2C, 0x30, 0xB4, 0x4C, 0xCD, 0x21});
    ASSERT_EQ(pc.kernel.start("PARENT.COM", ""), 0);
    pc.run();
    ASSERT_TRUE(pc.kernel.ended());
    // A child's status taken from one digit is at most 9, so 10 has to be the parent's own exit
    // code and cannot be the child's passed through.
    EXPECT_EQ(pc.kernel.exitCode(), 10);
}

TEST(DosKernel, AnMzImageIsRelocatedToWhereItLoads) {
    Pc pc;
    pc.put("GAME.QSX", {0x4D, 0x5A, 0x31, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,
                        0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                        0xB8, 0x01, 0x00, 0x8E, 0xD8, 0xA0, 0x00, 0x00, 0xB4, 0x4C, 0xCD, 0x21, 0x00, 0x00, 0x00, 0x00,
                        0x2A});
    // The name has no executable extension, so the image must be recognised by its "MZ" signature.
    ASSERT_EQ(pc.kernel.start("GAME.QSX", ""), 0);
    pc.run();
    ASSERT_TRUE(pc.kernel.ended());
    // 42 is 0x2A, the last byte of the image; the program gets hold of it through a segment that
    // depends on where it was loaded.
    EXPECT_EQ(pc.kernel.exitCode(), 42);
}

TEST(DosKernel, TheCommandTailAndItsFcbsAreInThePsp) {
    Pc pc;
    pc.put("T.COM", {0xCD, 0x20});
    ASSERT_EQ(pc.kernel.start("T.COM", " d:foo.c *.TXT"), 0);
    // Nothing has run yet, so DS still has the value the loader gave it, the segment of the PSP.
    const std::uint16_t psp = pc.cpu.segment(machine::cpu::DS);
    const auto text = [&](std::uint16_t off, std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(pc.cpu.readByte(psp, static_cast<std::uint16_t>(off + i))));
        return s;
    };
    // The tail has 14 characters, so the length byte is 0x0E. With that byte and the closing
    // return, 16 bytes are compared.
    EXPECT_EQ(text(0x80, 16), std::string("\x0E d:foo.c *.TXT\r", 16));
    // Drive 4 is D:, followed by the name padded to eight characters and the extension padded to
    // three.
    EXPECT_EQ(text(0x5C, 12), std::string("\x04" "FOO     C  "));
    // Drive 0 means that none was named, and the '*' is spread into eight question marks. The
    // length is explicit because the expected string begins with a zero byte.
    EXPECT_EQ(text(0x6C, 12), std::string("\0????????TXT", 12));
    // AL answers for the first FCB and AH for the second: 0xFF marks the unknown drive, and 0 the
    // name without one.
    EXPECT_EQ(pc.cpu.reg(machine::cpu::AX), 0x00FF);  // D: is no drive
    EXPECT_EQ(text(0, 2), "\xCD\x20");
    EXPECT_EQ(pc.cpu.reg(machine::cpu::SP), 0xFFFE);
    pc.run();
    EXPECT_TRUE(pc.kernel.ended());
}

// Registers after one INT 21h at the start of a program.
struct Call {
    const char* what;
    std::uint16_t ax, bx;
    bool carry;
    std::uint16_t axAfter;
};

TEST(DosKernel, RefusalsSetCarryWithTheirErrorCode) {
    // The function number is the high byte of AX: 48h allocates, 49h frees, 3Eh closes a handle.
    // The expected AX is DOS's error code: 8 for too little memory, 9 for a wrong block address, 1
    // for an unknown function, 6 for a bad handle.
    const Call calls[] = {
        {"memory beyond what is free", 0x4800, 0xFFFF, true, 8},
        {"a block that is none", 0x4900, 0, true, 9},
        {"a function not built", 0x6C00, 0, true, 1},
        {"a handle not open", 0x3E00, 7, true, 6},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.what);
        // A new machine for each row, so no row sees memory or handles changed by the one before.
        Pc pc;
        pc.put("P.COM", {0xCD, 0x21, 0xF4});
        ASSERT_EQ(pc.kernel.start("P.COM", ""), 0);
        // Registers are set after start, which gives them its own initial values.
        pc.cpu.setReg(machine::cpu::AX, call.ax);
        pc.cpu.setReg(machine::cpu::BX, call.bx);
        pc.cpu.setSegment(machine::cpu::ES, 0x1234);  // no block's segment
        // Executes the INT 21h alone; the registers are then read before the program's next
        // instruction can alter them.
        pc.cpu.run(1);
        EXPECT_EQ((pc.cpu.flags() & machine::cpu::flag::CF) != 0, call.carry);
        EXPECT_EQ(pc.cpu.reg(machine::cpu::AX), call.axAfter);
        // A .COM program holds all memory: nothing is left to allocate.
        if (call.ax == 0x4800) {
            EXPECT_EQ(pc.cpu.reg(machine::cpu::BX), 0);
        }
    }
    Pc pc;
    pc.put("P.COM", {0xB4, 0x6C, 0xCD, 0x21, 0xB4, 0x6C, 0xCD, 0x21, 0xCD, 0x20});
    ASSERT_EQ(pc.kernel.start("P.COM", ""), 0);
    pc.run();
    // The program makes the same call twice, and goes on after the first refusal, yet a single
    // report is expected.
    EXPECT_EQ(pc.unsupported, std::vector<std::string>{"INT 21h function 6Ch"});  // once
}

TEST(DosKernel, MemoryBlocksShrinkGrowAndSayWhatIsLargest) {
    Pc pc;
    pc.put("P.COM", {0xF4});
    ASSERT_EQ(pc.kernel.start("P.COM", ""), 0);
    const std::uint16_t psp = pc.cpu.segment(machine::cpu::DS);
    // Plants an INT 21h at offset 200h of the program's segment and points CS:IP at it, so calls
    // can be made one after another without a program for each. The offset lies inside the 4 KiB
    // the block keeps after shrinking. The result is the carry flag.
    const auto call = [&](std::uint16_t ax, std::uint16_t bx, std::uint16_t es) {
        pc.cpu.setSegment(machine::cpu::CS, psp);
        pc.cpu.setIp(0x200);
        pc.cpu.writeByte(psp, 0x200, 0xCD);
        pc.cpu.writeByte(psp, 0x201, 0x21);
        pc.cpu.setReg(machine::cpu::AX, ax);
        pc.cpu.setReg(machine::cpu::BX, bx);
        pc.cpu.setSegment(machine::cpu::ES, es);
        pc.cpu.run(1);
        return (pc.cpu.flags() & machine::cpu::flag::CF) != 0;
    };
    EXPECT_FALSE(call(0x4A00, 0x100, psp));  // shrink to 4 KiB
    EXPECT_TRUE(call(0x4800, 0xFFFF, 0));
    const std::uint16_t largest = pc.cpu.reg(machine::cpu::BX);
    // Sizes are in paragraphs of 16 bytes. The free space begins where the shrunken block ends,
    // and one paragraph of it goes to the new block's header.
    EXPECT_EQ(largest, DosKernel::kEndOfMemory - (psp + 0x100) - 1);
    EXPECT_FALSE(call(0x4800, 0x20, 0));
    const std::uint16_t block = pc.cpu.reg(machine::cpu::AX);
    // The header sits at psp + 0x100, so the memory handed out starts one paragraph later.
    EXPECT_EQ(block, psp + 0x101);
    EXPECT_TRUE(call(0x4A00, 0xFFFF, psp));  // cannot grow past the block after it
    EXPECT_EQ(pc.cpu.reg(machine::cpu::AX), 8);
    // On a refused resize BX tells the largest size possible, here the present 0x100, because the
    // next block follows directly.
    EXPECT_EQ(pc.cpu.reg(machine::cpu::BX), 0x100);
    EXPECT_FALSE(call(0x4900, 0, block));
    EXPECT_TRUE(call(0x4900, 0, block + 1));
    EXPECT_EQ(pc.cpu.reg(machine::cpu::AX), 9);
    // A header overwritten breaks the chain: error 7.
    pc.cpu.writeByte(static_cast<std::uint16_t>(psp - 1), 0, 'X');
    EXPECT_TRUE(call(0x4800, 1, 0));
    EXPECT_EQ(pc.cpu.reg(machine::cpu::AX), 7);
}

TEST(DosKernel, ALinkLeadingOffTheDriveIsRefused) {
    Pc pc;
    const fs::path outside = test::makeTempFolder("dos-kernel-outside");
    std::ofstream(outside / "secret.txt") << "secret";
    fs::create_symlink(outside / "secret.txt", pc.drive / "LINK.TXT");
    fs::create_symlink(outside, pc.drive / "OUT");
    for (const char* name : {"LINK.TXT", "OUT\\SECRET.TXT", "OUT\\NEW.TXT"}) {
        SCOPED_TRACE(name);
        // 3D02h opens for reading and writing, 3C00h creates or empties a file; both could alter
        // something outside the drive.
        for (const int function : {0x3D02, 0x3C00}) {
            // mov ax,fn / mov dx,10Ch / int 21h / hlt; the name at 10Ch
            Bytes program = {0xB8, static_cast<std::uint8_t>(function), static_cast<std::uint8_t>(function >> 8),
                             0xBA, 0x0C, 0x01, 0xCD, 0x21, 0xF4, 0x90, 0x90, 0x90};
            for (const char* c = name; *c; ++c) program.push_back(static_cast<std::uint8_t>(*c));
            // DOS file names end with a zero byte, which the loop above does not copy.
            program.push_back(0);
            pc.put("P.COM", program);
            ASSERT_EQ(pc.kernel.start("P.COM", ""), 0);
            // Three instructions: two moves and the INT 21h, stopping short of the hlt.
            pc.cpu.run(3);
            EXPECT_NE(pc.cpu.flags() & machine::cpu::flag::CF, 0);
            // The program is still loaded at its hlt, so it is ended here before the next start on
            // the same machine.
            pc.kernel.endAll(0);
        }
    }
    // Creating through the link would have emptied this file, so its contents are checked as well
    // as the carry flag.
    std::ifstream in(outside / "secret.txt");
    std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(left, "secret");
    EXPECT_FALSE(fs::exists(outside / "NEW.TXT"));
    fs::remove_all(outside);
}

}  // namespace
}  // namespace platform::dos_kernel
