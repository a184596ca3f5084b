// The window's events: the window system looked at, each event it gave
// handled, and a signal that ends programs taken as a closed window.
#include <SDL.h>

#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_keys.h"

namespace host {

namespace {

constexpr Nanoseconds kEventPumpInterval = 2'000'000;
// Until the next wait that input can end, the loop is one that sleeps
// regardless of input: its events can wait as long as in its sleeps.
constexpr Nanoseconds kSleepingPumpInterval = 50'000'000;

}  // namespace

void SdlHost::pump(InputDelivery delivery) {
    if (!window_) return;
    holdWhilePaused();
    const Nanoseconds t = now();
    const Nanoseconds interval = sleeping_ ? kSleepingPumpInterval : kEventPumpInterval;
    if (eventPumped_ && t - lastEventPump_ < interval) return;
    handleEvents(delivery);
    holdWhilePaused();
    updateTitle(now());
    presentIfDue(now());
}

void SdlHost::handleEvents(InputDelivery delivery) {
    SDL_PumpEvents();
    takeEvents(delivery);
    if (audio_) audio_->rest(now());
}

// Each look at the window system costs it a round of requests: the events
// it gave are taken without looking again for each.
void SdlHost::takeEvents(InputDelivery delivery) {
    lastEventPump_ = now();
    eventPumped_ = true;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event, delivery);
    noteEndSignal();
    if (delivery == InputDelivery::Deliver) pointer_.deliver(input_);
}

void SdlHost::quit() {
    quitRequested_ = true;
    front_->requestQuit();
}

bool SdlHost::noteEndSignal() {
    if (endSignal() == 0) return false;
    quit();
    return true;
}

// The mouse is followed under Discard as well, so that the driver learns
// where it is (and which buttons are down) once input counts.
void SdlHost::handleEvent(const SDL_Event& event, InputDelivery delivery) {
    switch (event.type) {
        case SDL_QUIT: quit(); break;
        case SDL_WINDOWEVENT: handleWindowEvent(event); break;
        case SDL_KEYDOWN: handleKeyDown(event, delivery); break;
        case SDL_TEXTINPUT: handleText(event, delivery); break;
        case SDL_MOUSEMOTION: pointer_.movedTo(presenter_->windowArea(), event.motion.x, event.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: handleButton(event, delivery); break;
        default: break;
    }
}

void SdlHost::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: presenter_->windowChanged(); break;
        default: break;
    }
}

void SdlHost::handleKeyDown(const SDL_Event& event, InputDelivery delivery) {
    if (const auto action = windowActionFor(event.key.keysym.sym, event.key.keysym.mod)) {
        // The volume keys repeat while held; the others act once a press.
        const bool repeats = *action == WindowAction::VolumeDown || *action == WindowAction::VolumeUp;
        if (!event.key.repeat || repeats) windowAction(*action);
        textSuppressed_ = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
        return;
    }
    // A paused PC takes nothing in.
    if (pause_.paused()) return;
    const KeyAction action = mapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
    // Some systems send Ctrl or Alt with a letter as text as well; the key
    // stands for both.
    const bool withCtrlOrAlt = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    textSuppressed_ = action.kind != KeyActionKind::None && withCtrlOrAlt;
    if (delivery != InputDelivery::Deliver) return;
    if (action.kind == KeyActionKind::CtrlBreak) input_.pressCtrlBreak();
    if (action.kind == KeyActionKind::PressKey) input_.pressKey(action.key);
}

void SdlHost::handleText(const SDL_Event& event, InputDelivery delivery) {
    if (textSuppressed_) {
        textSuppressed_ = false;
        return;
    }
    if (delivery != InputDelivery::Deliver) return;
    for (machine::Key key : mapTextInput(event.text.text)) input_.pressKey(key);
}

// Under Deliver each press and release reaches the driver as it comes,
// however quickly the next follows in the same batch of events, so that a
// click made within one batch is a click.
void SdlHost::handleButton(const SDL_Event& event, InputDelivery delivery) {
    pointer_.button(presenter_->windowArea(), event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                    event.button.y);
    if (delivery == InputDelivery::Deliver) pointer_.deliver(input_);
}

}  // namespace host
