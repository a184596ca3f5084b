/*
 * Builds the files of a small installation in memory and writes them below a host folder. The two
 * font builders produce 16-bit records, a header, an index and then the glyph columns, and writeTo
 * picks one of them for Plume.qbf. A later writeTo to the same folder overwrites the files but
 * removes no others.
 */
#include "support/fixture_drive.h"

#include <fstream>
#include <vector>

namespace test {

namespace {
void write(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}
}  // namespace

std::string linkFile(const std::string& caption, const std::string& directory, const std::string& command) {
    return "y\r\n" + caption + "\r\n" + directory + "\r\n" + command + "\r\n";
}

std::string blockFont() {
    std::vector<std::uint16_t> records = {1, 4, 1};
    // Index for codes 33..256: each glyph three columns of 0x7FFE.
    const int first = 4 + (256 - 33 + 1);
    // Records count from 1: three of header and 224 of index fill 1 to 227, so code 33 starts at
    // 228 and code 34 at 231. The entry for 256 marks where the columns of 255 end.
    for (int code = 33; code <= 256; ++code) records.push_back(static_cast<std::uint16_t>(first + 3 * (code - 33)));
    for (int code = 33; code <= 255; ++code)
        for (int column = 0; column < 3; ++column) records.push_back(0x7FFE);
    std::string bytes;
    for (auto r : records) {
        bytes.push_back(static_cast<char>(r & 0xFF));
        bytes.push_back(static_cast<char>(r >> 8));
    }
    return bytes;
}

std::string codeFont() {
    std::vector<std::uint16_t> records = {1, 2, 1};
    const int first = 4 + (256 - 33 + 1);
    for (int code = 33; code <= 256; ++code) records.push_back(static_cast<std::uint16_t>(first + (code - 33)));
    // The column is the code itself: 'A' is stored as 65.
    for (int code = 33; code <= 255; ++code) records.push_back(static_cast<std::uint16_t>(code));
    std::string bytes;
    for (auto r : records) {
        // Low byte first, so 0x7FFE becomes FE 7F.
        bytes.push_back(static_cast<char>(r & 0xFF));
        bytes.push_back(static_cast<char>(r >> 8));
    }
    return bytes;
}

void FixtureDrive::writeTo(const std::filesystem::path& folder) const {
    write(folder / "DONT-DEL.ETE", homeDir + "\r\n");
    const std::filesystem::path home = folder / "TESSARIN";
    if (withFonts) {
        write(home / "Plume.qbf", readableFont ? codeFont() : blockFont());
        write(home / "impact.qbf", blockFont());
    }
    for (int slot = 1; slot <= 40; ++slot) {
        auto it = links.find(slot);
        // All 40 files are written, since a missing one ends the start.
        write(home / "desktop" / (std::to_string(slot) + ".lnk"), it != links.end() ? it->second : "n\r\n");
    }
    write(home / "tessarin.ini", settings);
    write(home / "tsx.ini", choice);
}

}  // namespace test
