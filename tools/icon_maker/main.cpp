// icon-maker SIZE FILE.png: the program's icon (host/common/program_icon.h)
// as a PNG file of SIZE x SIZE pixels (16 or more);
// icon-maker --svg FILE.svg: the same as a scalable picture.
#include <charconv>
#include <fstream>
#include <iostream>
#include <string_view>

#include "host/common/png_writer.h"
#include "icon_files.h"

namespace {

constexpr int kSmallestSize = 16;
constexpr int kLargestSize = 1024;

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--svg") {
        std::ofstream out(argv[2], std::ios::binary);
        out << icons::iconSvg();
        out.close();
        if (!out) {
            std::cerr << "icon-maker: cannot write " << argv[2] << "\n";
            return 1;
        }
        return 0;
    }
    int size = 0;
    if (argc == 3) {
        const std::string_view text = argv[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (error != std::errc() || end != text.data() + text.size()) size = 0;
    }
    if (size < kSmallestSize || size > kLargestSize) {
        std::cerr << "usage: icon-maker SIZE FILE.png (SIZE " << kSmallestSize << " to " << kLargestSize
                  << "), or icon-maker --svg FILE.svg\n";
        return 2;
    }
    if (!host::writePng(icons::iconAtSize(size), argv[2])) {
        std::cerr << "icon-maker: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
