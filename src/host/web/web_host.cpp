#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "host/common/frame_pixels.h"
#include "host/web/page_events.h"
#include "host/web/page_keys.h"

// The page's half of the host (page.js defines Module.tessarin).
// clang-format off
EM_JS(double, page_time_of_day, (), {
    const d = new Date();
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});
EM_JS(int, page_take_event, (int* fields, char* name, int nameSize), {
    return Module.tessarin.takeEvent(fields, name, nameSize);
});
EM_JS(void, page_draw, (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
    Module.tessarin.draw(rgba, width, height, x, y, w, h);
});
EM_JS(void, page_pointer, (int visible), { Module.tessarin.pointer(visible); });
EM_JS(double, page_audio_ahead, (), { return Module.tessarin.audioAhead(); });
EM_JS(void, page_audio, (const std::int16_t* frames, int count, int fresh), {
    Module.tessarin.audio(frames, count, fresh);
});
EM_JS(void, page_notice, (const char* text), { Module.tessarin.notice(UTF8ToString(text)); });
EM_JS(void, page_ending, (int status), { Module.tessarin.ending(status); });
EM_JS(void, page_input_wait, (int waiting), { Module.tessarin.inputWait(waiting); });
EM_ASYNC_JS(void, page_wait, (double milliseconds), { await Module.tessarin.wait(milliseconds); });
// clang-format on

namespace host::web {

namespace {

// The page gets its turn at least this often while the shell is busy.
constexpr double kLongestBusyMilliseconds = 16;
// How far ahead of the page's audio clock sound is handed to it: wide
// enough for the longest turn the page takes between two pumps.
constexpr double kAudioAheadMilliseconds = 150;
constexpr int kAudioPieceFrames = 1024;
// 50 ms between a sound's time and its first frame leaving the mixer.
constexpr std::uint64_t kLeadFrames = machine::kAudioRateHz / 20;

}  // namespace

WebHost::WebHost() : mixer_(kLeadFrames) {
    startMilliseconds_ = emscripten_get_now();
    lastYield_ = startMilliseconds_;
    timeOfDayAtStart_ = page_time_of_day();
}

WebHost::~WebHost() {
    if (front_) front_->attachAudio(nullptr);
}

void WebHost::attach(machine::HostFront& front) {
    front_ = &front;
    front.attachAudio(this);
}

Nanoseconds WebHost::now() {
    return static_cast<Nanoseconds>((emscripten_get_now() - startMilliseconds_) * 1e6);
}

void WebHost::yieldToPage(double milliseconds) {
    page_wait(milliseconds);
    lastYield_ = emscripten_get_now();
}

void WebHost::takeEvents(InputDelivery delivery) {
    int fields[4];
    char name[32];
    for (;;) {
        const auto kind = static_cast<PageEvent>(page_take_event(fields, name, static_cast<int>(sizeof name)));
        if (kind == PageEvent::None) break;
        if (delivery == InputDelivery::Discard && kind != PageEvent::Quit) continue;
        switch (kind) {
            case PageEvent::PointerMove: front_->movePointer(fields[0], fields[1]); break;
            case PageEvent::ButtonDown:
                front_->movePointer(fields[0], fields[1]);
                front_->pressButton(fields[2] == 2 ? machine::MouseButton::Right : machine::MouseButton::Left);
                break;
            case PageEvent::ButtonUp:
                front_->movePointer(fields[0], fields[1]);
                front_->releaseButton(fields[2] == 2 ? machine::MouseButton::Right : machine::MouseButton::Left);
                break;
            case PageEvent::Key: {
                const PageKey key = mapPageKey(name, static_cast<unsigned>(fields[0]));
                if (key.kind == PageKeyKind::PressKey) front_->pressKey(key.key);
                if (key.kind == PageKeyKind::CtrlBreak) front_->pressCtrlBreak();
                break;
            }
            case PageEvent::CtrlBreak: front_->pressCtrlBreak(); break;
            case PageEvent::Quit: front_->requestQuit(); break;
            case PageEvent::None: break;
        }
    }
}

bool WebHost::framePending() {
    const machine::Frame frame = front_->frame();
    return frame.generation != shownGeneration_ || frame.pointer.visible != pointerShown_;
}

// Only the dirty part goes to the canvas, through the one frame-to-pixels
// step; the text mode is sent whole.
void WebHost::present() {
    const machine::Frame frame = front_->frame();
    if (frame.pointer.visible != pointerShown_) {
        pointerShown_ = frame.pointer.visible;
        page_pointer(pointerShown_ ? 1 : 0);
    }
    if (frame.generation == shownGeneration_) return;
    machine::PixelRect area{0, 0, frame.width, frame.height};
    const bool sameSize = frame.width == shownWidth_ && frame.height == shownHeight_;
    if (sameSize && frame.changes && !machine::isTextMode(frame.mode)) {
        area = frame.changes->bounds();
        area.left = std::max(area.left, 0);
        area.top = std::max(area.top, 0);
        area.width = std::min(area.width, frame.width - area.left);
        area.height = std::min(area.height, frame.height - area.top);
    }
    shownGeneration_ = frame.generation;
    shownWidth_ = frame.width;
    shownHeight_ = frame.height;
    if (area.empty()) {
        front_->frameShown();
        return;
    }
    rgba_.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    writeFramePixels(frame, area, rgbaWords(frame.palette), rgba_.data(), static_cast<std::size_t>(area.width));
    front_->frameShown();
    page_draw(reinterpret_cast<const std::uint8_t*>(rgba_.data()), frame.width, frame.height, area.left, area.top,
              area.width, area.height);
}

void WebHost::feedAudio() {
    const double ahead = page_audio_ahead();
    double queued = std::max(ahead, 0.0);
    // The stream's frame where a piece handed over now would begin.
    const auto target = static_cast<std::uint64_t>(static_cast<double>(now()) * machine::kAudioRateHz / 1e9) +
                        static_cast<std::uint64_t>(std::max(0.0, kAudioAheadMilliseconds - queued) *
                                                   machine::kAudioRateHz / 1000);
    // Before the first click or key the page may not play, and with nothing
    // to hear nothing is handed over (what the page holds plays out and the
    // page sleeps): either way the read position keeps up with the clock,
    // and a sound in the meantime is dropped.
    if (ahead < 0 || mixer_.idle()) {
        while (mixer_.readFrame() < target) {
            audioPiece_.assign(static_cast<std::size_t>(std::min<std::uint64_t>(target - mixer_.readFrame(), 1 << 16)) * 2,
                               0);
            mixer_.read(audioPiece_);
        }
        streaming_ = false;
        return;
    }
    // The first piece after silence starts the page's queue again; any
    // other follows the one before it without a gap.
    int fresh = streaming_ ? 0 : 1;
    streaming_ = true;
    while (queued < kAudioAheadMilliseconds) {
        audioPiece_.resize(static_cast<std::size_t>(kAudioPieceFrames) * 2);
        mixer_.read(audioPiece_);
        page_audio(audioPiece_.data(), kAudioPieceFrames, fresh);
        fresh = 0;
        queued += kAudioPieceFrames * 1000.0 / machine::kAudioRateHz;
    }
}

void WebHost::pump(InputDelivery delivery) {
    if (!front_) return;
    takeEvents(delivery);
    pacer_.presentIfDue(*this, now());
    feedAudio();
    if (emscripten_get_now() - lastYield_ >= kLongestBusyMilliseconds) {
        yieldToPage(0);
        takeEvents(delivery);
    }
}

// The pacer's side of a wait: the page's events at each turn, sound handed
// over as it is due, and the page's turn as the sleep.
class WebHost::WaitTurns : public PacedHost {
public:
    WaitTurns(WebHost& host, InputDelivery delivery)
        : host_(host), delivery_(delivery), inputBefore_(host.front_->inputGeneration()) {}
    Nanoseconds now() override { return host_.now(); }
    bool turnEndsWait() override {
        host_.takeEvents(delivery_);
        host_.feedAudio();
        return host_.front_->inputGeneration() != inputBefore_;
    }
    bool framePending() override { return host_.framePending(); }
    void present() override { host_.present(); }
    // Sound still to be handed over wakes the wait for it.
    std::optional<Nanoseconds> soundDueIn() override {
        if (host_.mixer_.idle()) return std::nullopt;
        return static_cast<Nanoseconds>(kAudioAheadMilliseconds / 3 * 1e6);
    }
    Nanoseconds ownWake(Nanoseconds) override { return machine::kNever; }
    void sleep(Nanoseconds t, Nanoseconds wake) override { host_.yieldToPage(static_cast<double>(wake - t) / 1e6); }

private:
    WebHost& host_;
    InputDelivery delivery_;
    std::uint64_t inputBefore_;
};

void WebHost::waitUntil(Nanoseconds deadline, InputDelivery delivery) {
    if (!front_) return;
    // The page knows when the shell waits for input (its test waits for that).
    const bool forInput = delivery == InputDelivery::Deliver;
    if (forInput) page_input_wait(1);
    struct Done {
        bool forInput;
        ~Done() {
            if (forInput) page_input_wait(0);
        }
    } done{forInput};
    WaitTurns turns(*this, delivery);
    pacer_.wait(turns, deadline);
}

void WebHost::play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) {
    mixer_.place(at, now(), stereoFrames);
}

void WebHost::setTitleNotice(const std::string& notice) { page_notice(notice.c_str()); }

void WebHost::programEnding(int exitStatus) {
    if (front_) {
        present();
        // The last sound plays out.
        for (int turn = 0; turn < 100 && (!mixer_.idle() || page_audio_ahead() > 0); ++turn) {
            feedAudio();
            yieldToPage(20);
        }
    }
    page_ending(exitStatus);
}

}  // namespace host::web
