#include "machine/scheduler.h"

namespace machine {

Scheduler::EventId Scheduler::schedule(Nanoseconds at, std::function<void()> action) {
    EventId id = nextId_++;
    events_.emplace(std::make_pair(at, id), std::move(action));
    return id;
}

void Scheduler::cancel(EventId id) {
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

void Scheduler::runDue(Nanoseconds now) {
    while (!events_.empty() && events_.begin()->first.first <= now) {
        auto node = events_.extract(events_.begin());
        node.mapped()();
    }
}

}  // namespace machine
