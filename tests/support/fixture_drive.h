#pragma once
// A small installation on a drive folder: pointer file, fonts, 40 link
// files, settings. Tests change single files of it to make it break.
#include <filesystem>
#include <map>
#include <string>

namespace test {

struct FixtureDrive {
    std::map<int, std::string> links;  // slot -> content of its .lnk (default "n\r\n")
    std::string settings =
        "[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n"
        "[sound]\r\n0\r\n[end sound]\r\n";
    std::string choice = "3\r\n";
    std::string homeDir = "C:\\TESSARIN\\";
    bool withFonts = true;
    bool readableFont = false;  // codeFont() instead of blockFont() as Plume.qbf

    // Writes everything below `folder` (the host folder of drive C:).
    void writeTo(const std::filesystem::path& folder) const;
};

// A link file's text: "y", caption, directory, command, with CR LF.
std::string linkFile(const std::string& caption, const std::string& directory, const std::string& command);

// A tiny font where every printable character is a 3-column block.
std::string blockFont();

// A font that can be read back from the screen: every code 33-255 is one
// column whose 16 pixels spell the code (bit 15, the top pixel, first),
// followed by one blank pixel (glyphSpacing 1); a blank advances 2.
std::string codeFont();

}  // namespace test
