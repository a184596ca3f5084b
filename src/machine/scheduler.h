#pragma once
// Events that devices schedule on the machine clock (a DMA block finishing,
// a tone ending). Events run in time order, ties in the order scheduled.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "machine/machine_time.h"

namespace machine {

class Scheduler {
public:
    using EventId = std::uint64_t;

    EventId schedule(Nanoseconds at, std::function<void()> action);
    void cancel(EventId id);
    // Time of the earliest pending event, or kNever.
    Nanoseconds nextEventTime() const;
    // Runs every event due at or before `now`, including events that the
    // actions themselves schedule for that span.
    void runDue(Nanoseconds now);
    bool empty() const { return events_.empty(); }

private:
    std::map<std::pair<Nanoseconds, EventId>, std::function<void()>> events_;
    EventId nextId_ = 1;
};

}  // namespace machine
