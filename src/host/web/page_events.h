#pragma once
// The kinds of event page.js hands the host: what Module.tessarin.takeEvent
// returns, the event's fields beside it. The page build writes this list
// into page_events.js for page.js (web/page_events.py), so that the two
// halves cannot number an event differently: keep one "Name = number," a
// line.
namespace host::web {

enum class PageEvent : int {
    None = 0,  // no event waiting
    PointerMove = 1,
    ButtonDown = 2,
    ButtonUp = 3,
    Key = 4,
    CtrlBreak = 5,
    Quit = 6,
};

}  // namespace host::web
