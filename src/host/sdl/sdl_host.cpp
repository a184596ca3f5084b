#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/common/screen_render.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_keys.h"

namespace host {

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// Room for the title bar and borders the window manager adds.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 64;

constexpr Nanoseconds kFrameInterval = machine::kNanosecondsPerSecond / 60;
constexpr Nanoseconds kEventPumpInterval = 2'000'000;
// A wait wakes at least this often, so that nothing it waits on can be
// missed for long.
constexpr Nanoseconds kLongestSleep = machine::kNanosecondsPerSecond;
constexpr auto kLongestSoundDrain = std::chrono::seconds(2);

double localTimeOfDay(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto fraction = at - std::chrono::system_clock::from_time_t(seconds);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           std::chrono::duration<double>(fraction).count();
}

// The largest whole multiple of 640 x 480 that fits the display's usable area.
int windowScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int scale = std::min((usable.w - kDecorationWidth) / kScreenWidth, (usable.h - kDecorationHeight) / kScreenHeight);
    return std::max(1, scale);
}

std::string sdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

SdlHost::SdlHost(SdlHostOptions options)
    : options_(options), start_(std::chrono::steady_clock::now()),
      timeOfDayAtStart_(localTimeOfDay(std::chrono::system_clock::now())) {}

SdlHost::~SdlHost() { close(); }

Nanoseconds SdlHost::now() {
    return static_cast<Nanoseconds>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
}

std::uint32_t SdlHost::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void SdlHost::attach(machine::HostFront& front) {
    front_ = &front;
    // An idle shell is no reason to keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The end signals are this host's (EndSignals), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(sdlFailure("cannot start the display"));
    videoStarted_ = true;

    const int scale = windowScale();
    windowedWidth_ = kScreenWidth * scale;
    windowedHeight_ = kScreenHeight * scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Tessarin 2000", SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                               windowedWidth_, windowedHeight_, flags);
    if (!window_) throw std::runtime_error(sdlFailure("cannot open the window"));
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw std::runtime_error(sdlFailure("cannot draw into the window"));
    // Every mode fills the same 4:3 area, as a monitor stretches it; SDL
    // letterboxes the rest and maps mouse events into this area.
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    chooseScaling();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    audio_ = std::make_unique<SdlAudio>();
    front_->attachAudio(this);
}

void SdlHost::close() {
    audio_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void SdlHost::chooseScaling() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // Whole multiples only while at least one fits; a smaller window shrinks
    // the picture rather than cutting it off.
    const bool fits = width >= kScreenWidth && height >= kScreenHeight;
    SDL_RenderSetIntegerScale(renderer_, fits ? SDL_TRUE : SDL_FALSE);
    frameStale_ = true;
}

void SdlHost::toggleFullscreen() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    } else {
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    chooseScaling();
}

void SdlHost::pump(InputDelivery delivery) {
    if (!window_) return;
    const Nanoseconds t = now();
    if (eventPumped_ && t - lastEventPump_ < kEventPumpInterval) return;
    handleEvents(delivery);
    presentIfDue(t);
}

void SdlHost::handleEvents(InputDelivery delivery) {
    lastEventPump_ = now();
    eventPumped_ = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, delivery);
    if (endSignal() != 0) front_->requestQuit();
    if (delivery == InputDelivery::Deliver) deliverPointer();
}

void SdlHost::handleEvent(const SDL_Event& event, InputDelivery delivery) {
    switch (event.type) {
        case SDL_QUIT:
            front_->requestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    front_->requestQuit();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    chooseScaling();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    frameStale_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            handleKeyDown(event, delivery);
            break;
        case SDL_TEXTINPUT:
            if (textSuppressed_) {
                textSuppressed_ = false;
                break;
            }
            if (delivery != InputDelivery::Deliver) break;
            for (machine::Key key : mapTextInput(event.text.text)) front_->pressKey(key);
            break;
        // The mouse is followed under Discard as well, so that the driver
        // learns where it is (and which buttons are down) once input counts.
        // Under Deliver each press and release goes to the driver as it
        // comes, so that a click made within one batch of events is a click.
        case SDL_MOUSEMOTION:
            pointerX_ = std::clamp(event.motion.x, 0, kScreenWidth - 1);
            pointerY_ = std::clamp(event.motion.y, 0, kScreenHeight - 1);
            pointerChanged_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            std::uint16_t bit = 0;
            if (event.button.button == SDL_BUTTON_LEFT) bit = 1;
            if (event.button.button == SDL_BUTTON_RIGHT) bit = 2;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                buttons_ |= bit;
            } else {
                buttons_ &= static_cast<std::uint16_t>(~bit);
            }
            pointerX_ = std::clamp(event.button.x, 0, kScreenWidth - 1);
            pointerY_ = std::clamp(event.button.y, 0, kScreenHeight - 1);
            pointerChanged_ = true;
            if (delivery == InputDelivery::Deliver) deliverPointer();
            break;
        }
        default:
            break;
    }
}

void SdlHost::handleKeyDown(const SDL_Event& event, InputDelivery delivery) {
    const KeyAction action = mapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
    // Some systems send Ctrl or Alt with a letter as text as well; the key
    // stands for both.
    const bool withCtrlOrAlt = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    textSuppressed_ = action.kind != KeyActionKind::None && withCtrlOrAlt;
    switch (action.kind) {
        case KeyActionKind::None:
            break;
        case KeyActionKind::ToggleFullscreen:
            if (!event.key.repeat) toggleFullscreen();
            break;
        case KeyActionKind::CtrlBreak:
            if (delivery == InputDelivery::Deliver) front_->pressCtrlBreak();
            break;
        case KeyActionKind::PressKey:
            if (delivery == InputDelivery::Deliver) front_->pressKey(action.key);
            break;
    }
}

void SdlHost::deliverPointer() {
    if (!pointerChanged_) return;
    pointerChanged_ = false;
    front_->movePointer(pointerX_, pointerY_);
    for (machine::MouseButton button : {machine::MouseButton::Left, machine::MouseButton::Right}) {
        if (buttons_ & static_cast<std::uint16_t>(button)) front_->pressButton(button);
        else front_->releaseButton(button);
    }
}

SdlHost::ShownFrame SdlHost::shownFrameOf(const machine::Frame& frame) {
    ShownFrame shown;
    shown.generation = frame.generation;
    shown.mode = frame.mode;
    shown.pointerShown = frame.pointer.visible && frame.mode == machine::VideoMode::Graphics640x480;
    if (shown.pointerShown) {
        shown.pointerX = frame.pointer.x;
        shown.pointerY = frame.pointer.y;
    }
    return shown;
}

bool SdlHost::framePending() const {
    return window_ && (frameStale_ || shownFrameOf(front_->frame()) != shown_);
}

void SdlHost::presentIfDue(Nanoseconds t) {
    if (!framePending()) return;
    if (presented_ && t - lastPresent_ < kFrameInterval) return;
    present(t);
}

void SdlHost::present(Nanoseconds t) {
    const machine::Frame machineFrame = front_->frame();
    const ShownFrame frame = shownFrameOf(machineFrame);
    // A frame that differs only in the pointer reuses the rendered picture.
    if (!pictureRendered_ || frame.generation != shown_.generation || frame.mode != shown_.mode) {
        picture_ = renderScreen(machineFrame);
        pictureRendered_ = true;
    }
    RgbImage image = picture_;
    if (frame.pointerShown) drawPointer(image, machineFrame.pointer);

    if (!texture_ || textureWidth_ != image.width || textureHeight_ != image.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, image.width,
                                     image.height);
        textureWidth_ = image.width;
        textureHeight_ = image.height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (texture_ && SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
            const std::uint8_t* rgb = &image.rgb[static_cast<std::size_t>(y) * image.width * 3];
            for (int x = 0; x < image.width; ++x, rgb += 3)
                row[x] = (Uint32{rgb[0]} << 16) | (Uint32{rgb[1]} << 8) | Uint32{rgb[2]};
        }
        SDL_UnlockTexture(texture_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);

    shown_ = frame;
    frameStale_ = false;
    lastPresent_ = t;
    presented_ = true;
}

void SdlHost::waitUntil(Nanoseconds deadline, InputDelivery delivery) {
    if (!window_) {
        const Nanoseconds t = now();
        if (deadline > t) std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(deadline - t, kLongestSleep)));
        return;
    }
    // A quit asked for before this wait does not end it: a caller that
    // waits on regardless must still sleep.
    const std::uint64_t inputBefore = front_->inputGeneration();
    auto inputArrived = [&] { return front_->inputGeneration() != inputBefore; };

    for (;;) {
        handleEvents(delivery);
        if (inputArrived()) return;
        const Nanoseconds t = now();
        presentIfDue(t);
        if (t >= deadline) return;

        Nanoseconds wake = std::min(deadline, t + kLongestSleep);
        if (framePending()) wake = std::min(wake, lastPresent_ + kFrameInterval);
        // The event queue waits in whole milliseconds, rounded down; the last
        // fraction of a millisecond is slept precisely, so a device event (the
        // end of a sound block) is met on time.
        const Nanoseconds sleep = wake > t ? wake - t : 0;
        if (sleep < 1'000'000) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
            continue;
        }
        const int timeoutMs = static_cast<int>(sleep / 1'000'000);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeoutMs)) handleEvent(event, delivery);
    }
}

void SdlHost::play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) {
    if (audio_) audio_->play(at, now(), stereoFrames);
}

void SdlHost::programEnding(int exitStatus) {
    (void)exitStatus;
    if (audio_ && window_ && audio_->busy()) {
        const auto giveUp = std::chrono::steady_clock::now() + kLongestSoundDrain;
        while (audio_->busy() && std::chrono::steady_clock::now() < giveUp) {
            handleEvents(InputDelivery::Discard);
            presentIfDue(now());
            SDL_Delay(10);
        }
        // The device's own buffer still holds the last piece.
        if (!audio_->busy()) SDL_Delay(audio_->bufferMilliseconds());
    }
    close();
}

}  // namespace host
