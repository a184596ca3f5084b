/*
 * Turns a failure's mixed-encoding text into UTF-8 for SDL's error box.
 */
#include "host/sdl/start_failure_box.h"

#include <SDL.h>

#include "host/common/shell_title.h"
#include "host/sdl/title_text.h"

namespace host {

bool showStartFailure(const std::string& text) {
    const std::string shown = titleUtf8(text);
    // Null parent: no window need exist.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kProgramTitle, shown.c_str(), nullptr) == 0;
}

}  // namespace host
