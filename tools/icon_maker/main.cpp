// icon-maker SIZE FILE.png: the program's icon (host/common/program_icon.h)
// as a PNG file of SIZE x SIZE pixels, a whole multiple of its 32.
#include <charconv>
#include <iostream>
#include <string_view>

#include "host/common/png_writer.h"
#include "host/common/program_icon.h"

int main(int argc, char** argv) {
    int size = 0;
    if (argc == 3) {
        const std::string_view text = argv[1];
        std::from_chars(text.data(), text.data() + text.size(), size);
    }
    if (size < host::kIconSize || size % host::kIconSize != 0) {
        std::cerr << "usage: icon-maker SIZE FILE.png (SIZE a multiple of " << host::kIconSize << ")\n";
        return 2;
    }
    if (!host::writePng(host::programIcon(size / host::kIconSize), argv[2])) {
        std::cerr << "icon-maker: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
