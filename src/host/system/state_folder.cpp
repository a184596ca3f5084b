/*
 * Works out the folder from two environment variables without touching the disk, so the returned
 * path may not exist until a caller makes it.
 */
#include "host/system/state_folder.h"

namespace host {

std::filesystem::path userStateFolder(const std::function<const char*(const char*)>& getVariable) {
    namespace fs = std::filesystem;
    if (const char* state = getVariable("XDG_STATE_HOME"); state && fs::path(state).is_absolute())
        return fs::path(state) / "tessarin";
    const char* home = getVariable("HOME");
    if (!home || !*home) return {};
    return fs::path(home) / ".local" / "state" / "tessarin";
}

}  // namespace host
