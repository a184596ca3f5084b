// The recovery of a link journal, as a drive from elsewhere could hold one:
// whatever the journal says, nothing outside the desktop folder changes.
// A sandbox holds the drive with its desktop folder, a file of the drive
// beside that folder, and the user's files beside the drive, some of them
// named like temporary files. The input's first byte chooses links in the
// desktop folder that lead out (a temporary file, a link file, the journal
// itself); the rest is the journal.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/system/file_set_replacement.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every entry below `folder` but the desktop folder, with its content.
std::string outsideDesktop(const fs::path& folder, const fs::path& desktop) {
    std::vector<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == desktop) {
            it.disable_recursion_pending();
            continue;
        }
        std::string line = it->path().string();
        if (it->is_symlink()) {
            line += " -> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            line += ": " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& entry : entries) all += entry + "\n";
    return all;
}

struct Sandbox {
    fs::path base, drive, desktop;
    std::string before;
};

const Sandbox& sandbox() {
    static const Sandbox made = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-journal-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        Sandbox box{pattern, fs::path(pattern) / "D", fs::path(pattern) / "D" / "TESSARIN" / "desktop", {}};
        write(box.base / "V" / "Documents" / "t.odt", "thesis");
        write(box.base / "V" / "notes.2024-05.new", "notes");
        write(box.base / ".1.lnk.1-1.new", "beside the drive");
        write(box.drive / "TESSARIN" / "tsx.ini", "3\r\n");
        write(box.drive / "TESSARIN" / ".tsx.ini.1-1.new", "beside the desktop");
        fs::create_directories(box.desktop);
        box.before = outsideDesktop(box.base, box.desktop);
        return box;
    }();
    return made;
}

// The desktop folder as a stop could leave it, with the links the first
// byte asks for.
void fillDesktop(const Sandbox& box, std::uint8_t links) {
    fs::remove_all(box.desktop);
    write(box.desktop / "1.lnk", "old one");
    write(box.desktop / "2.lnk", "old two");
    write(box.desktop / ".2.lnk.7-2.new", "new two");
    const fs::path outside = box.base / "V" / "notes.2024-05.new";
    if (links & 1) fs::create_symlink(outside, box.desktop / ".1.lnk.7-1.new");
    else write(box.desktop / ".1.lnk.7-1.new", "new one");
    if (links & 2) fs::create_symlink("../../../V/Documents", box.desktop / "3.lnk");
    if (links & 4) fs::create_directories(box.desktop / ".3.lnk.7-3.new");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Sandbox& box = sandbox();
    fillDesktop(box, data[0]);
    const std::string journal(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 8) {
        write(box.base / "V" / "journal", journal);
        fs::create_symlink(box.base / "V" / "journal", box.desktop / host::kFileSetJournal);
    } else {
        write(box.desktop / host::kFileSetJournal, journal);
    }
    const std::string before = data[0] & 8 ? outsideDesktop(box.base, box.desktop) : box.before;
    host::finishFileSet(box.drive, box.desktop);
    if (outsideDesktop(box.base, box.desktop) != before) std::abort();
    if (data[0] & 8) fs::remove(box.base / "V" / "journal");
    return 0;
}
