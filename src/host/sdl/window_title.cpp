/*
 * Puts the title together on request and says when it must be asked for again, judging the notice
 * by the time passed in.
 */
#include "host/sdl/window_title.h"

namespace host {

void WindowTitle::notice(std::string text, machine::Nanoseconds now, machine::Nanoseconds lasting) {
    notice_ = std::move(text);
    noticeEnds_ = now + lasting;
}

std::string WindowTitle::text(machine::Nanoseconds now) const {
    std::string title = base_;
    if (paused_) title += " - Paused";
    if (!notice_.empty() && now < noticeEnds_) title += " - " + notice_;
    return title;
}

machine::Nanoseconds WindowTitle::nextChange(machine::Nanoseconds now) const {
    // Same test as in text(): at noticeEnds_ itself the notice is already gone.
    return !notice_.empty() && now < noticeEnds_ ? noticeEnds_ : machine::kNever;
}

}  // namespace host
