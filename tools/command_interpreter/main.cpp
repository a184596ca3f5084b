// tessarin-command /C <command line>: runs one command line and passes on
// its exit status. The DOS drives come from the environment the shell sets
// (TESSARIN_DRIVE_C and the like); without them C: is the working directory.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "interpreter.h"

int main(int argc, char** argv) {
    std::string first = argc > 1 ? argv[1] : "";
    if (first.size() < 2 || first[0] != '/' || (first[1] != 'C' && first[1] != 'c')) {
        std::cerr << "usage: tessarin-command /C <command line>\n";
        return 2;
    }
    // One argument is the line as written; several are joined with blanks,
    // each one holding a blank quoted so it stays one word.
    std::vector<std::string> pieces;
    if (first.size() > 2) pieces.push_back(first.substr(2));
    for (int i = 2; i < argc; ++i) pieces.push_back(argv[i]);
    std::string line;
    for (const std::string& piece : pieces) {
        if (!line.empty()) line += ' ';
        bool group = pieces.size() > 1 && (piece.empty() || piece.find_first_of(" \t") != std::string::npos);
        line += group ? "\"" + piece + "\"" : piece;
    }

    platform::DosDrives drives = platform::DosDrives::importFrom([](const char* name) { return std::getenv(name); });
    if (!drives.isMapped(drives.currentDrive())) {
        std::error_code error;
        drives.mapDrive('C', std::filesystem::current_path(error));
        drives.setCurrentDrive('C');
    }
    command::Interpreter interpreter(std::move(drives));
    int status = interpreter.run(line);
    std::cout.flush();
    return status;
}
