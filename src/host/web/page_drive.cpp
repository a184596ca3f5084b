#include "host/web/page_drive.h"

#include <filesystem>

namespace host::web {

void fillEmptyDrive() {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_empty(kPageDrive, error) && !error) return;
    fs::copy(kPackedDrive, kPageDrive, fs::copy_options::recursive, error);
}

}  // namespace host::web
