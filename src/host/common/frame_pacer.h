#pragma once
// When a host shows a changed picture and how long its waits sleep, the
// same for the window and the page: a changed picture at most 60 times a
// second; a wait that turns until its deadline or until the host ends it,
// each turn presenting what is due and then sleeping, the host's own way,
// until the earliest of the deadline, the next present it owes, the next
// piece of sound to hand over and the host's own next reason to wake, and
// never longer than a second.
#include <optional>

#include "machine/machine_time.h"

namespace host {

using machine::Nanoseconds;

// What a host shows.
class PacedPicture {
public:
    virtual ~PacedPicture() = default;
    // The picture shown is not the machine's picture as it is now.
    virtual bool framePending() = 0;
    virtual void present() = 0;
};

// A host's side of a paced wait.
class PacedHost : public PacedPicture {
public:
    virtual Nanoseconds now() = 0;
    // Takes in what came since the last turn (events, signals); true when
    // the wait ends now: input reached the machine, or the program is to end.
    virtual bool turnEndsWait() = 0;
    // How long until sound is next to be handed over; none while none is.
    virtual std::optional<Nanoseconds> soundDueIn() = 0;
    // The host's own next reason to wake (a title that changes, a look at
    // the window's events); kNever for none.
    virtual Nanoseconds ownWake(Nanoseconds t) = 0;
    // Sleeps from `t` until `wake`, or less where input can end the sleep.
    virtual void sleep(Nanoseconds t, Nanoseconds wake) = 0;
};

class FramePacer {
public:
    static constexpr Nanoseconds kFrameInterval = machine::kNanosecondsPerSecond / 60;
    // A wait wakes at least this often, so that nothing it waits on (a
    // signal that wakes no event queue) is missed for long.
    static constexpr Nanoseconds kLongestSleep = machine::kNanosecondsPerSecond;

    // Presents a pending picture when a frame interval has passed since the
    // last present (or none came before).
    void presentIfDue(PacedPicture& picture, Nanoseconds t);
    // Turns until the deadline passes or the host ends the wait.
    void wait(PacedHost& host, Nanoseconds deadline);
    // When a turn at `t` sleeps until.
    Nanoseconds wakeAt(Nanoseconds t, Nanoseconds deadline, bool framePending, std::optional<Nanoseconds> soundDueIn,
                       Nanoseconds ownWake) const;

private:
    Nanoseconds lastPresent_ = 0;
    bool presented_ = false;
};

}  // namespace host
