#pragma once
// DOS's table of open files, which the handles of every PSP's job file
// table point into: the devices CON, AUX, PRN and NUL, and host files by
// descriptor, each with its position, shared by duplicated handles.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::dos_kernel {

enum class OpenKind : std::uint8_t { Free, Console, Aux, Printer, Null, File };

struct OpenFile {
    OpenKind kind = OpenKind::Free;
    int references = 0;
    int descriptor = -1;
    std::int64_t position = 0;
    std::uint8_t access = 2;  // 0 read, 1 write, 2 both
};

class OpenFiles {
public:
    static constexpr std::uint8_t kNone = 0xFF;
    static constexpr std::size_t kEntries = 64;

    OpenFiles();
    ~OpenFiles();
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

    // The entry of a new open file (one reference), kNone when the table is full.
    std::uint8_t add(OpenKind kind, int descriptor, std::uint8_t access);
    OpenFile* at(std::uint8_t entry);
    void addReference(std::uint8_t entry);
    void dropReference(std::uint8_t entry);

    // The entries of CON, AUX and PRN that new programs' handles 0-4 take.
    std::uint8_t console() const { return 0; }
    std::uint8_t aux() const { return 1; }
    std::uint8_t printer() const { return 2; }

private:
    std::array<OpenFile, kEntries> files_;
};

// CON, AUX, PRN, NUL and their other names, whatever directory or
// extension the path gives them; Free for any other name.
OpenKind deviceNamed(const std::string& dosPath);

}  // namespace platform::dos_kernel
