/*
 * Keeps pending events in a map sorted by time and then id, and runs them from the front. Ids only
 * rise, which is what keeps events of equal time in scheduling order.
 */
#include "machine/scheduler.h"

namespace machine {

Scheduler::EventId Scheduler::schedule(Nanoseconds at, std::function<void()> action, Reach reach) {
    EventId id = nextId_++;
    events_.emplace(std::make_pair(at, id), Event{std::move(action), reach});
    return id;
}

void Scheduler::cancel(EventId id) {
    // The map is sorted by time, so finding an id takes a walk; an event already run is not found
    // and nothing happens.
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->first.second == id) {
            events_.erase(it);
            return;
        }
    }
}

Nanoseconds Scheduler::nextEventTime() const {
    return events_.empty() ? kNever : events_.begin()->first.first;
}

Nanoseconds Scheduler::runBackgroundAhead(Nanoseconds limit) {
    while (!events_.empty()) {
        const auto first = events_.begin();
        const Nanoseconds at = first->first.first;
        if (at >= limit || first->second.reach == Reach::Visible) return kNever;
        // The event leaves the map before its action runs, so the action can schedule or cancel
        // freely while the node keeps it alive.
        auto node = events_.extract(first);
        const std::uint64_t changesBefore = changes_.count(Change::PortAnswer);
        changes_.note(Change::DeviceEvent);
        node.mapped().action();
        if (changes_.count(Change::PortAnswer) != changesBefore) return at;
    }
    return kNever;
}

void Scheduler::runDue(Nanoseconds now) {
    while (!events_.empty() && events_.begin()->first.first <= now) {
        auto node = events_.extract(events_.begin());
        changes_.note(Change::DeviceEvent);
        if (node.mapped().reach == Reach::Visible) changes_.note(Change::PortAnswer);
        node.mapped().action();
    }
}

}  // namespace machine
