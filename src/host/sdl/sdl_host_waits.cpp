// The window's two waits, each a FramePacer wait with the window's own way
// of sleeping: on the event queue (a wait that input ends), or asleep with
// a look at the events every few hundredths of a second (a sleep that input
// cannot end).
#include <SDL.h>

#include <algorithm>
#include <thread>

#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_host.h"

namespace host {

namespace {

SdlHost::InputWaitWatch& inputWaitWatch() {
    static SdlHost::InputWaitWatch watch;
    return watch;
}

// A sleep that input cannot end looks at the window's events when it wakes
// anyway and this long has passed since they were last looked at; it wakes
// for them only after the longer time.
constexpr Nanoseconds kSleepingPumpInterval = 50'000'000;
constexpr Nanoseconds kLongestUnpumped = 100'000'000;

}  // namespace

// What both waits give the pacer alike.
class SdlHost::Turns : public PacedHost {
public:
    Turns(SdlHost& host, InputDelivery delivery) : host_(host), delivery_(delivery) {}
    Nanoseconds now() override { return host_.now(); }
    bool framePending() override { return host_.framePending(); }
    void present() override { host_.present(); }
    std::optional<Nanoseconds> soundDueIn() override { return host_.audio_ ? host_.audio_->feed() : std::nullopt; }

protected:
    SdlHost& host_;
    InputDelivery delivery_;
};

class SdlHost::InputWaitTurns : public Turns {
public:
    InputWaitTurns(SdlHost& host, InputDelivery delivery)
        : Turns(host, delivery), inputBefore_(host.front_->inputGeneration()) {}

    // A signal that ends programs wakes no event queue: it is looked for at
    // every turn, which comes at least every FramePacer::kLongestSleep.
    bool turnEndsWait() override {
        if (host_.noteEndSignal() || host_.front_->inputGeneration() != inputBefore_) return true;
        host_.updateTitle(host_.now());
        return false;
    }
    Nanoseconds ownWake(Nanoseconds t) override { return host_.title_.nextChange(t); }

    // The queue's own wait looks at the window's events first, so a wait
    // looks at them only when one has come: one that times out costs the
    // window system no more than that one look. The queue waits in whole
    // milliseconds, rounded down; the last fraction of a millisecond is
    // slept precisely, so that a device event (the end of a sound block) is
    // met on time.
    void sleep(Nanoseconds t, Nanoseconds wake) override {
        const Nanoseconds sleep = wake - t;
        if (sleep < 1'000'000) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
            return;
        }
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(sleep / 1'000'000))) return;
        host_.handleEvent(event, delivery_);
        host_.takeEvents(delivery_);
        host_.holdWhilePaused();
    }

private:
    // A quit asked for before this wait does not end it: a caller that
    // waits on regardless must still sleep.
    std::uint64_t inputBefore_;
};

class SdlHost::SleepTurns : public Turns {
public:
    SleepTurns(SdlHost& host, InputDelivery delivery) : Turns(host, delivery), quitBefore_(host.quitRequested_) {}

    bool turnEndsWait() override {
        host_.holdWhilePaused();
        if (host_.now() - host_.lastEventPump_ >= kSleepingPumpInterval) {
            host_.handleEvents(delivery_);
            host_.holdWhilePaused();
        }
        host_.updateTitle(host_.now());
        host_.noteEndSignal();
        return host_.quitRequested_ && !quitBefore_;
    }
    Nanoseconds ownWake(Nanoseconds t) override {
        return std::min(host_.lastEventPump_ + kLongestUnpumped, host_.title_.nextChange(t));
    }
    void sleep(Nanoseconds t, Nanoseconds wake) override {
        if (wake > t) std::this_thread::sleep_for(std::chrono::nanoseconds(wake - t));
    }

private:
    bool quitBefore_;
};

void SdlHost::watchInputWaits(InputWaitWatch watch) { inputWaitWatch() = std::move(watch); }

void SdlHost::waitUntil(Nanoseconds deadline, InputDelivery delivery) {
    if (!window_) {
        const Nanoseconds t = now();
        if (deadline > t)
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(deadline - t, FramePacer::kLongestSleep)));
        return;
    }
    sleeping_ = false;
    holdWhilePaused();
    if (delivery == InputDelivery::Deliver && inputWaitWatch()) inputWaitWatch()(front_->frame());
    InputWaitTurns turns(*this, delivery);
    pacer_.wait(turns, deadline);
}

void SdlHost::sleepUntil(Nanoseconds deadline, InputDelivery delivery) {
    if (!window_) {
        waitUntil(deadline, delivery);
        return;
    }
    sleeping_ = true;
    SleepTurns turns(*this, delivery);
    pacer_.wait(turns, deadline);
}

}  // namespace host
