#pragma once
// Events that devices schedule on the machine clock (a DMA block finishing,
// a tone ending). Events run in time order, ties in the order scheduled.
// A background event moves a device's work along without changing what a
// port reads (the sound card taking its next bytes); a shell that polls
// the ports need not look again after one, unless it notes a change. It
// takes its time from its own schedule, never from the clock, so that it
// can run ahead of its time while nothing else can happen.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "machine/change_counters.h"
#include "machine/machine_time.h"

namespace machine {

class Scheduler {
public:
    using EventId = std::uint64_t;
    enum class Reach { Visible, Background };

    explicit Scheduler(ChangeCounters& changes) : changes_(changes) {}

    EventId schedule(Nanoseconds at, std::function<void()> action, Reach reach = Reach::Visible);
    void cancel(EventId id);
    // Time of the earliest pending event, or kNever.
    Nanoseconds nextEventTime() const;
    // Runs every event due at or before `now`, including events that the
    // actions themselves schedule for that span.
    void runDue(Nanoseconds now);
    // Runs the background events due before `limit` that come before any
    // visible one, ahead of their time, up to and including the first that
    // notes a change. Returns that one's time, which the change must not be
    // seen before, or kNever.
    Nanoseconds runBackgroundAhead(Nanoseconds limit);
    bool empty() const { return events_.empty(); }

    // A background event that is running changed what a port reads after
    // all. Visible events run count as Change::PortAnswer too, and every
    // event run as Change::DeviceEvent.
    void noteVisibleChange() { changes_.note(Change::PortAnswer); }

private:
    struct Event {
        std::function<void()> action;
        Reach reach;
    };
    std::map<std::pair<Nanoseconds, EventId>, Event> events_;
    EventId nextId_ = 1;
    ChangeCounters& changes_;
};

}  // namespace machine
