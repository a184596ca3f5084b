/*
 * Follows the /proc/self/exe link; a failed read gives an empty path, not an exception.
 */
#include "dos/program_folder.h"

#include <system_error>

namespace dos {

std::filesystem::path programFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace dos
