#include "host/web/page_drive.h"

#include <filesystem>

#include "host/common/file_bytes.h"
#include "host/system/replaced_file.h"

namespace host::web {

void fillEmptyDrive() {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_empty(kPageDrive, error) && !error) return;
    // File by file through stdio: the library's own copy brings in its
    // streams, which the page has no other use for.
    const fs::path from = kPackedDrive;
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = fs::path(kPageDrive) / it->path().lexically_relative(from);
        if (it->is_directory(error)) {
            fs::create_directory(target, error);
        } else if (const std::optional<std::string> bytes = readFileBytes(it->path())) {
            // Its permissions too, as a copy keeps them.
            if (replaceFile(target, *bytes)) fs::permissions(target, it->status().permissions(), error);
        }
    }
}

}  // namespace host::web
