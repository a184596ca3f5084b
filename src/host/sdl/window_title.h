#pragma once
// The window's title: the title that is set (the program's name, or what
// the program says there), with a notice of the window's own on top of it
// for a moment (the volume) and "Paused" while the PC is paused.
#include <string>

#include "host/common/shell_title.h"
#include "machine/machine_time.h"

namespace host {

class WindowTitle {
public:
    // How long a notice stays, in host time.
    static constexpr machine::Nanoseconds kNoticeTime = 2 * machine::kNanosecondsPerSecond;

    void setBase(std::string text) { base_ = std::move(text); }
    // A notice from `now` for `lasting`; a new one replaces the last.
    void notice(std::string text, machine::Nanoseconds now, machine::Nanoseconds lasting = kNoticeTime);
    void setPaused(bool paused) { paused_ = paused; }

    // The title as it is at `now`.
    std::string text(machine::Nanoseconds now) const;
    // When the title changes by itself next (a notice ends); kNever for never.
    machine::Nanoseconds nextChange(machine::Nanoseconds now) const;

private:
    std::string base_ = kProgramTitle;
    std::string notice_;
    machine::Nanoseconds noticeEnds_ = 0;
    bool paused_ = false;
};

}  // namespace host
