#pragma once
// DOS for programs on the machine's own processor: INT 20h, 21h (as DOS 5
// answers), 22h-24h, 28h, 29h and 2Fh as C++ services, with the program
// loader, the memory control blocks and files on the drive mapping. Every
// file a program names is opened beneath its drive's folder, so that no
// link on the drive leads a program outside it.
//
// Nothing here blocks: a console read with no key waits in its service
// (Processor::waitInService) and is asked again when the processor next runs.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/system/beneath_folder.h"
#include "machine/cpu/processor.h"
#include "platform/dos_kernel/dos_console.h"
#include "platform/dos_kernel/dos_open_files.h"
#include "platform/dos_kernel/memory_blocks.h"
#include "platform/dos_paths.h"

namespace platform::dos_kernel {

struct KernelClock {
    // The date and time at machine time 0, and the machine's time since.
    int year = 1994, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::function<std::uint64_t()> elapsedMilliseconds;
};

class DosKernel {
public:
    // DOS's own segment (its code stubs and tables) and where the chain of
    // memory control blocks begins.
    static constexpr std::uint16_t kDosSegment = 0x0070;
    static constexpr std::uint16_t kFirstBlock = 0x0100;
    static constexpr std::uint16_t kEndOfMemory = 0xA000;

    DosKernel(machine::cpu::Processor& cpu, DosDrives& drives, Console& console, KernelClock clock);
    ~DosKernel();
    DosKernel(const DosKernel&) = delete;
    DosKernel& operator=(const DosKernel&) = delete;

    // Registers the services and sets up memory; then start() a program.
    void install();
    // Loads `dosPath` with its command tail and points the processor at it.
    // 0, or the DOS error that kept it from starting.
    std::uint16_t start(const std::string& dosPath, const std::string& tail);

    // "NAME=value" added to COMSPEC, PATH and PROMPT of the first program.
    std::vector<std::string> environment;
    // A function or sub-function not built, once per name ("INT 21h
    // function 6Ch"): it has returned carry set and AX=1.
    std::function<void(const std::string& what)> unsupported;
    // Something the program needs that is not built (XMS, EMS).
    std::function<void(const std::string& what)> needs;

    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }
    // How the last program ended: 0 normally, 1 by Ctrl+C, 3 resident.
    int exitType() const { return exitType_; }
    // Ends the running programs, as when the runner stops one.
    void endAll(int code);

private:
    struct Process {
        std::uint16_t psp = 0;
        machine::cpu::Registers parent;  // resumed when it ends
        std::uint32_t parentDta = 0;
    };
    struct Search;
    using Cpu = machine::cpu::Processor;

    // dos_kernel.cpp
    void dispatch(Cpu& cpu);
    void succeed(Cpu& cpu);
    void fail(Cpu& cpu, std::uint16_t code);
    void notBuilt(Cpu& cpu, const std::string& what);
    void transfer(Cpu& cpu, const machine::cpu::Registers& to);
    std::uint16_t currentPsp() const { return currentPsp_; }
    // dos_console_services.cpp
    bool consoleService(Cpu& cpu, std::uint8_t function);
    bool readKey(Cpu& cpu, std::uint8_t& character, bool echo, bool checkBreak);
    bool lineInput(Cpu& cpu, std::size_t most);
    void writeConsole(Cpu& cpu, std::uint8_t character);
    void breakRequested(Cpu& cpu);
    void wait(Cpu& cpu);
    // dos_file_services.cpp
    bool fileService(Cpu& cpu, std::uint8_t function);
    void openFile(Cpu& cpu, const std::string& path, int flags, std::uint8_t access, bool create);
    void readHandle(Cpu& cpu);
    void writeHandle(Cpu& cpu);
    void seekHandle(Cpu& cpu);
    void deviceControl(Cpu& cpu);
    void fileTime(Cpu& cpu);
    void fileAttributes(Cpu& cpu, const std::string& path);
    void createTemporary(Cpu& cpu);
    std::uint8_t* handleSlot(std::uint16_t handle);
    std::uint8_t entryOf(std::uint16_t handle) const;
    void setHandle(std::uint16_t handle, std::uint8_t entry);
    int freeHandle() const;
    void closeAll(std::uint16_t psp);
    // A DOS path as the host sees it beneath its drive's folder.
    struct Located {
        std::uint16_t error = 0;
        const host::BeneathFolder* root = nullptr;
        std::filesystem::path relative;
        bool exists = false;
        bool isDirectory = false;
    };
    Located locate(const std::string& dosPath, std::uint16_t missingError) const;
    const host::BeneathFolder* rootOf(char drive) const;
    // dos_search_services.cpp
    bool directoryService(Cpu& cpu, std::uint8_t function);
    void findFirst(Cpu& cpu);
    void findNext(Cpu& cpu);
    void makeOrRemoveFolder(Cpu& cpu, bool make);
    // dos_process_services.cpp
    bool processService(Cpu& cpu, std::uint8_t function);
    void execute(Cpu& cpu);
    void terminate(Cpu& cpu, std::uint8_t code, int type, std::uint16_t keepParagraphs = 0);
    std::string readProgram(const std::string& dosPath, std::uint16_t& error) const;
    std::vector<std::string> inheritedEnvironment(std::uint16_t environmentSegment) const;
    std::string fullName(const std::string& dosPath) const;
    // dos_misc_services.cpp
    bool miscService(Cpu& cpu, std::uint8_t function);
    void dateAndTime(Cpu& cpu, std::uint8_t function);
    void countryInfo(Cpu& cpu);
    void parseName(Cpu& cpu);
    void multiplex(Cpu& cpu);

    Cpu& cpu_;
    DosDrives& drives_;
    Console& console_;
    KernelClock clock_;
    MemoryBlocks blocks_;
    OpenFiles files_;
    mutable std::map<char, std::unique_ptr<host::BeneathFolder>> roots_;
    std::vector<Process> processes_;
    std::uint16_t currentPsp_ = 0;
    std::uint32_t dta_ = 0;
    std::uint16_t lastError_ = 0;
    std::uint16_t childStatus_ = 0;
    bool breakChecking_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
    int exitType_ = 0;
    // A line being typed (function 0Ah and reads from CON), and the bytes of
    // a finished line not yet read.
    std::string line_;
    bool lineActive_ = false;
    std::string lineRest_;
    // The scan code of an extended key whose 0 has been read.
    int pendingScan_ = -1;
    // The service asked has waited (for a key); 0Ch's flush is then not done again.
    bool waited_ = false;
    bool flushed_ = false;
    int column_ = 0;
    std::vector<std::string> reported_;
    std::vector<std::shared_ptr<Search>> searches_;
    std::uint32_t nextSearch_ = 0;
};

}  // namespace platform::dos_kernel
