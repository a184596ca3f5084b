// stored-game-maker IMAGE HEADER OUTPUT: OUTPUT becomes the line HEADER
// followed by the bytes of IMAGE, a stored game for the game runner. An
// image that the runner's line copy would change is refused, with the
// offset of the first byte at fault.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "line_copy.h"

namespace {

bool readAll(const char* path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: stored-game-maker IMAGE HEADER OUTPUT\n";
        return 2;
    }
    const std::string header = argv[2];
    std::string image;
    if (!readAll(argv[1], image)) {
        std::cerr << "stored-game-maker: cannot read " << argv[1] << "\n";
        return 1;
    }
    if (header.find_first_of("\r\n") != std::string::npos) {
        std::cerr << "stored-game-maker: the header must be one line\n";
        return 1;
    }
    if (auto fault = stored_game::firstLayoutFault(image)) {
        char offset[32];
        std::snprintf(offset, sizeof offset, "%zXh", fault->offset);
        std::cerr << "stored-game-maker: " << argv[1] << " would not survive the line copy: at offset " << offset
                  << ", " << fault->what << "\n";
        return 1;
    }
    const std::string stored = header + "\r\n" + image;
    if (stored_game::unpackedBytes(stored) != image) {
        std::cerr << "stored-game-maker: the line copy of " << argv[1] << " differs from it\n";
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << stored;
    out.close();
    if (!out) {
        std::cerr << "stored-game-maker: cannot write " << argv[3] << "\n";
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
