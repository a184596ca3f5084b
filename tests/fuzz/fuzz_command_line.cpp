// The command interpreter's command line: the input is what follows /C,
// one argument (a line as typed) or several (split at NUL bytes), run by
// the interpreter's built-ins and batch files on a drive of its own. No
// host program can be found (PATH names no folder, the drive holds none),
// so nothing outside the drive runs; what the commands print is dropped.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_platform.h"
#include "platform/dos_emulator.h"
#include "interpreter.h"

namespace {

namespace fs = std::filesystem;

// The drive, laid out afresh now and then: copy adds files to it.
fs::path freshDrive() {
    static fs::path drive;
    if (!drive.empty()) fs::remove_all(drive);
    drive = fuzz::makeFolder("tessarin-fuzz-command");
    fs::create_directories(drive / "TESSARIN" / "DESKTOP");
    fs::create_directories(drive / "GAMES");
    std::ofstream(drive / "TESSARIN" / "tessarin.ins") << "[sound]\r\n2\r\n[end sound]\r\n";
    std::ofstream(drive / "TESSARIN" / "empty.txt");
    std::ofstream(drive / "SELF.BAT") << "@echo off\r\necho %1 %2\r\nself %2 %1\r\nself\r\n";
    std::ofstream(drive / "GAMES" / "RUN.BAT") << "cd ..\r\ntype %1\r\ncopy %1 %2\r\n..\\self x\r\n";
    std::ofstream(drive / "GAMES" / "GUESS.COM") << "\xB4\x4C\xCD\x21";
    return drive;
}

class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("PATH", "/nonexistent-tessarin-fuzz", 1);
    static Discard discard;
    std::cout.rdbuf(&discard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int runs = 0;
    static fs::path drive;
    if (runs++ % 500 == 0) drive = freshDrive();

    std::vector<std::string> arguments{"/C"};
    std::string piece;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.push_back(piece);
    std::optional<command::Command> command = command::commandOfArguments(arguments);
    if (!command) std::abort();
    // Every word of several arguments is one of them, as it stands.
    if (arguments.size() > 2) {
        if (command->words.size() != arguments.size() - 1) std::abort();
        for (std::size_t i = 0; i < command->words.size(); ++i)
            if (command->words[i].text != arguments[i + 1]) std::abort();
    }

    platform::DosDrives drives;
    drives.mapDrive('C', drive);
    drives.setCurrentDrive('C');
    platform::DosBoxRunner dosBox;
    command::Interpreter interpreter(std::move(drives), dosBox);
    interpreter.run(*command);
    // Whatever a command did, the interpreter's output still works.
    if (!std::cout.good()) std::abort();
    return 0;
}
