// --fix: the text files whose lines end in LF alone get CR LF there, each
// by atomic replacement (the old file or the whole new one, never a part);
// nothing else in them changes. Every file is read and written beneath the
// drive's folder: one that a link puts elsewhere is left as it is.
#include <cerrno>
#include <cstring>
#include <set>

#include "drive_check/drive_check.h"
#include "host/system/beneath_folder.h"
#include "host/system/file_set_replacement.h"

namespace drive_check {

namespace {

namespace fs = std::filesystem;

// The text files of a drive hold kilobytes; a larger file is none of them.
constexpr std::size_t kLargestTextFile = 1 << 20;

std::string withCrLf(const std::string& bytes) {
    std::string fixed;
    fixed.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) fixed += '\r';
        fixed += bytes[i];
    }
    return fixed;
}

std::string placeError(int error) {
    if (error == EXDEV || error == ELOOP)
        return "it is a link that leads off the drive, and --fix writes only on the drive: it is left as it is";
    if (error == EINVAL) return "it is no plain file";
    if (error == EFBIG) return "it is too large for a text file";
    return std::strerror(error);
}

// The host's error message, empty when the file was replaced.
std::string rewrite(const host::BeneathFolder& drive, const fs::path& hostPath) {
    const host::BeneathFolder::Relative relative = drive.relativeOf(hostPath);
    if (!relative.inside) return placeError(EXDEV);
    const host::BeneathFolder::Place place = drive.writePlace(relative.path);
    if (place.error != 0) return placeError(place.error);
    std::string bytes;
    if (const int error = host::readPlainFile(place, kLargestTextFile, bytes)) return placeError(error);
    // The shell's own replacement of files, on the file the name leads to.
    const host::Result<host::CommittedFileSet> result =
        host::replaceFileSet(drive.realPath(), {{drive.realPath() / place.relative, withCrLf(bytes)}});
    if (!result) return placeError(result.error());
    return {};
}

}  // namespace

std::vector<FixedFile> fixLineEnds(const fs::path& driveC, const std::vector<Problem>& problems) {
    std::vector<FixedFile> fixed;
    const host::BeneathFolder drive(driveC);
    std::set<fs::path> done;
    for (const Problem& problem : problems) {
        if (problem.kind != ProblemKind::LoneLf || problem.hostPath.empty() || !done.insert(problem.hostPath).second)
            continue;
        fixed.push_back({problem.dosPath, problem.hostPath,
                         drive.valid() ? rewrite(drive, problem.hostPath) : std::strerror(drive.error())});
    }
    return fixed;
}

}  // namespace drive_check
