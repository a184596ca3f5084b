/*
 * Picks the title by precedence: a running program hides the notice, which shows again once the
 * program's name is empty.
 */
#include "host/common/shell_title.h"

namespace host {

std::string shellTitle(const std::string& notice, const std::string& runningProgram) {
    if (!runningProgram.empty())
        return std::string(kProgramTitle) + " \u2014 " + runningProgram +
               " is running; the desktop waits until it ends";
    if (!notice.empty()) return std::string(kProgramTitle) + ": " + notice;
    return kProgramTitle;
}

}  // namespace host
