#include "host/common/frame_pacer.h"

#include <algorithm>

namespace host {

void FramePacer::presentIfDue(PacedPicture& picture, Nanoseconds t) {
    if (!picture.framePending()) return;
    if (presented_ && t - lastPresent_ < kFrameInterval) return;
    picture.present();
    lastPresent_ = t;
    presented_ = true;
}

Nanoseconds FramePacer::wakeAt(Nanoseconds t, Nanoseconds deadline, bool framePending,
                               std::optional<Nanoseconds> soundDueIn, Nanoseconds ownWake) const {
    Nanoseconds wake = std::min({deadline, t + kLongestSleep, ownWake});
    if (framePending) wake = std::min(wake, lastPresent_ + kFrameInterval);
    if (soundDueIn) wake = std::min(wake, t + *soundDueIn);
    return std::max(wake, t);
}

// Input is looked at before the picture: a press that ends the wait is not
// held up by a present of the picture before it.
void FramePacer::wait(PacedHost& host, Nanoseconds deadline) {
    for (;;) {
        if (host.turnEndsWait()) return;
        const Nanoseconds t = host.now();
        presentIfDue(host, t);
        if (t >= deadline) return;
        host.sleep(t, wakeAt(t, deadline, host.framePending(), host.soundDueIn(), host.ownWake(t)));
    }
}

}  // namespace host
