// Device events on the machine clock: order, and what a waiting shell can
// skip: background work that changes nothing the ports show.
#include <gtest/gtest.h>

#include <string>

#include "machine/scheduler.h"

namespace {

using machine::kNever;
using machine::Scheduler;
using Reach = Scheduler::Reach;

// Gives a Scheduler small actions that log to a string, count or set a flag, then checks which of
// them ran and in what order. Work leaves the queue in two ways: runDue runs what is due up to and
// including a time, while runBackgroundAhead runs background events early, short of its limit. The
// ChangeCounters handed to the constructor is shared with the scheduler, so a test can read from
// it afterwards what the run counted.
TEST(SchedulerTest, EventsRunInTimeOrderTiesAsScheduled) {
    machine::ChangeCounters changes;
    Scheduler scheduler(changes);
    std::string ran;
    scheduler.schedule(30, [&] { ran += "c"; });
    scheduler.schedule(10, [&] { ran += "a"; });
    scheduler.schedule(10, [&] { ran += "b"; }, Reach::Background);
    // An event may schedule another within the span being run.
    scheduler.schedule(20, [&] {
        ran += "x";
        scheduler.schedule(25, [&] { ran += "y"; });
    });
    // The span includes its end: the event at 25, added by the one at 20 during this very call,
    // still runs, while the one at 30 stays queued.
    scheduler.runDue(25);
    EXPECT_EQ(ran, "abxy");
    EXPECT_EQ(scheduler.nextEventTime(), 30u);
    // The visible events and the background one.
    EXPECT_EQ(changes.count(machine::Change::PortAnswer), 3u);
    // a, b, x and y ran, which makes 4. PortAnswer above counts 3 because b was scheduled as
    // background.
    EXPECT_EQ(changes.count(machine::Change::DeviceEvent), 4u);
}

TEST(SchedulerTest, BackgroundWorkRunsAheadUpToAVisibleEventOrANotedChange) {
    struct Case {
        const char* name;
        Reach reaches[3];        // events at 10, 20 and 30
        int notesChangeAt;       // the event (its time) whose action notes a change; 0 for none
        machine::Nanoseconds limit;
        std::string expectedRun;
        machine::Nanoseconds expectedSeenAt;
    };
    const Case cases[] = {
        {"all background", {Reach::Background, Reach::Background, Reach::Background}, 0, 100, "123", kNever},
        {"up to the limit", {Reach::Background, Reach::Background, Reach::Background}, 0, 30, "12", kNever},
        {"stops before a visible event", {Reach::Background, Reach::Visible, Reach::Background}, 0, 100, "1", kNever},
        {"a visible event first", {Reach::Visible, Reach::Background, Reach::Background}, 0, 100, "", kNever},
        {"stops after a noted change", {Reach::Background, Reach::Background, Reach::Background}, 20, 100, "12", 20},
    };
    for (const Case& c : cases) {
        machine::ChangeCounters changes;
        Scheduler scheduler(changes);
        std::string ran;
        for (int i = 0; i < 3; ++i) {
            const int at = 10 * (i + 1);
            scheduler.schedule(static_cast<machine::Nanoseconds>(at), [&, i, at] {
                ran += static_cast<char>('1' + i);
                // In the last case the event at 20 logs its digit and then notes the change, so
                // "12" has run, the event at 30 is held back and 20 is returned.
                if (at == c.notesChangeAt) scheduler.noteVisibleChange();
            }, c.reaches[i]);
        }
        // The limit is exclusive: with a limit of 30 the event at 30 does not run ahead, which
        // leaves "12".
        EXPECT_EQ(scheduler.runBackgroundAhead(c.limit), c.expectedSeenAt) << c.name;
        EXPECT_EQ(ran, c.expectedRun) << c.name;
        // What did not run ahead still runs on time, once.
        scheduler.runDue(100);
        EXPECT_EQ(ran, "123") << c.name;
    }
}

TEST(SchedulerTest, WorkScheduledByWorkRunningAheadRunsAheadToo) {
    machine::ChangeCounters changes;
    Scheduler scheduler(changes);
    int pieces = 0;
    std::function<void(machine::Nanoseconds)> piece = [&](machine::Nanoseconds at) {
        ++pieces;
        // The closure copies `at`, because it runs after this call has returned, but takes `piece`
        // by reference so that it can call itself.
        scheduler.schedule(at + 10, [&, at] { piece(at + 10); }, Reach::Background);
    };
    scheduler.schedule(10, [&] { piece(10); }, Reach::Background);
    // Each piece queues the next one 10 later. The piece at 50 queues one at 60, which lies past
    // 55 and stays as the next event.
    EXPECT_EQ(scheduler.runBackgroundAhead(55), kNever);
    EXPECT_EQ(pieces, 5);  // at 10, 20, 30, 40 and 50
    EXPECT_EQ(scheduler.nextEventTime(), 60u);
}

TEST(SchedulerTest, CancelledEventsDoNotRun) {
    machine::ChangeCounters changes;
    Scheduler scheduler(changes);
    bool ran = false;
    const Scheduler::EventId id = scheduler.schedule(5, [&] { ran = true; }, Reach::Background);
    scheduler.cancel(id);
    EXPECT_EQ(scheduler.runBackgroundAhead(100), kNever);
    scheduler.runDue(100);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(scheduler.empty());
}

}  // namespace
