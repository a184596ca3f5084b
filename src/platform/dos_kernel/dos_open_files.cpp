/*
 * Keeps the fixed table of open files and decides when a host descriptor is closed. `add` fills
 * the first free entry with one reference, `addReference` and `dropReference` count the handles
 * that share it, and the last drop closes the descriptor and frees the entry. Entries 0 to 2 are
 * devices that outlive their count.
 */
#include "platform/dos_kernel/dos_open_files.h"

#include "dos/path_rules.h"
#include "host/system/host_files.h"

namespace platform::dos_kernel {

OpenFiles::OpenFiles() {
    // Never closed: every program's standard handles point here.
    files_[0] = {OpenKind::Console, 1, -1, 0, 2};
    files_[1] = {OpenKind::Aux, 1, -1, 0, 2};
    files_[2] = {OpenKind::Printer, 1, -1, 0, 2};
}

OpenFiles::~OpenFiles() {
    for (OpenFile& file : files_)
        if (file.descriptor >= 0) host::closeFile(file.descriptor);
}

std::uint8_t OpenFiles::add(OpenKind kind, int descriptor, std::uint8_t access) {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].kind != OpenKind::Free) continue;
        files_[i] = {kind, 1, descriptor, 0, access};
        return static_cast<std::uint8_t>(i);
    }
    return kNone;
}

// An index past the table, such as `kNone`, and a free entry both give null, so the reference
// calls ignore them.
OpenFile* OpenFiles::at(std::uint8_t entry) {
    if (entry >= files_.size() || files_[entry].kind == OpenKind::Free) return nullptr;
    return &files_[entry];
}

void OpenFiles::addReference(std::uint8_t entry) {
    if (OpenFile* file = at(entry)) ++file->references;
}

void OpenFiles::dropReference(std::uint8_t entry) {
    OpenFile* file = at(entry);
    if (!file || --file->references > 0) return;
    // The count goes back to 1, so a program that closes its standard handles leaves the devices
    // for the next one.
    if (entry <= printer()) {
        file->references = 1;
        return;
    }
    if (file->descriptor >= 0) host::closeFile(file->descriptor);
    *file = OpenFile();
}

// "C:\TMP\nul.txt" is cut to "NUL" and gives `Null`.
OpenKind deviceNamed(const std::string& dosPath) {
    std::string name = dosPath.substr(dosPath.find_last_of("\\/:") + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = dos::upperLetter(c);
    if (name == "CON") return OpenKind::Console;
    if (name == "AUX" || name == "COM1") return OpenKind::Aux;
    if (name == "PRN" || name == "LPT1") return OpenKind::Printer;
    if (name == "NUL") return OpenKind::Null;
    return OpenKind::Free;
}

}  // namespace platform::dos_kernel
