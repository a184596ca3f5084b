/*
 * Opens files through C stdio, reads them whole, up to a limit or line by line, and puts refusals
 * into words. openPlainFile is the gate: readPlainFile, readFileBytes and LineReader take their
 * streams from it, while openStdio opens whatever the name leads to. readPlainFile keeps the
 * reason of a failure for refusalText; readFileBytes reduces it to nullopt.
 */
#include "host/common/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

StdioFile openStdio(const std::filesystem::path& path, const char* mode) {
    return StdioFile(std::fopen(path.c_str(), mode));
}

OpenedPlainFile openPlainFile(const std::filesystem::path& path) {
    OpenedPlainFile opened;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        opened.error = errno;
        // ENOTDIR means that a part of the path before the last name is no folder, so nothing can
        // exist there.
        opened.refusal = errno == ENOENT || errno == ENOTDIR ? FileRefusal::Missing : FileRefusal::Unreadable;
        return opened;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        opened.refusal = FileRefusal::NotPlainFile;
        return opened;
    }
    // A plain file's reads never wait; the flag goes so that stdio sees an
    // ordinary descriptor.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    opened.file = StdioFile(::fdopen(descriptor, "rb"));
    if (!opened.file) {
        // Taken before close, which may set errno anew.
        opened.error = errno;
        opened.refusal = FileRefusal::Unreadable;
        ::close(descriptor);
        return opened;
    }
    opened.sizeBytes = static_cast<std::uint64_t>(info.st_size);
    return opened;
}

PlainFileBytes readPlainFile(const std::filesystem::path& path, std::size_t boundBytes) {
    PlainFileBytes read;
    OpenedPlainFile opened = openPlainFile(path);
    if (!opened.file) {
        read.refusal = opened.refusal;
        read.error = opened.error;
        return read;
    }
    if (opened.sizeBytes > boundBytes) {
        read.refusal = FileRefusal::TooLarge;
        return read;
    }
    // One byte past the bound tells a file that grew since its size was asked.
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, opened.file.get())) > 0;) {
        // Checked before the append, so bytes never exceeds the bound: with a bound of 5000, a
        // piece of 4096 is kept, and a second of 1000 would make 5096 and ends the read.
        if (read.bytes.size() + got > boundBytes) {
            read.bytes.clear();
            read.refusal = FileRefusal::TooLarge;
            return read;
        }
        read.bytes.append(buffer, got);
    }
    if (std::ferror(opened.file.get())) {
        read.error = errno;
        read.bytes.clear();
        read.refusal = FileRefusal::Unreadable;
    }
    return read;
}

std::string refusalText(const PlainFileBytes& read, std::size_t boundBytes, const std::string& kind) {
    switch (read.refusal) {
        case FileRefusal::None: break;
        case FileRefusal::Missing: return "does not exist";
        case FileRefusal::NotPlainFile: return "is not a plain file (a folder, a pipe or a device)";
        case FileRefusal::TooLarge:
            return "holds more than " + std::to_string(boundBytes) + " bytes, the most " + kind + " may hold";
        case FileRefusal::Unreadable:
            // EIO stands in where no errno was kept, since strerror(0) would describe success.
            return std::string("cannot be read (") + std::strerror(read.error != 0 ? read.error : EIO) + ")";
    }
    return {};
}

std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::size_t limit) {
    const StdioFile file = openPlainFile(path).file;
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < limit) {
        // A limit of 5000 leads to requests of 4096 and then 904 bytes.
        const std::size_t wanted = std::min(sizeof buffer, limit - bytes.size());
        const std::size_t got = std::fread(buffer, 1, wanted, file.get());
        bytes.append(buffer, got);
        // A short read means the end of the file or an error; ferror below tells which.
        if (got < wanted) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

std::vector<std::string> textLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        // Without a newline the rest was the last line, and removing it all ends the loop.
        // "a\n\nb" gives "a", "" and "b".
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

bool LineReader::next(std::string& line) {
    line.clear();
    if (!file_) return false;
    int c = std::getc(file_.get());
    // Only an end before the first character means no line; an end after some characters closes an
    // unterminated last line, and the next call returns false.
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(file_.get())) line.push_back(static_cast<char>(c));
    return true;
}

}  // namespace host
