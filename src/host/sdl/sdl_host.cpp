#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/common/muted_standard_error.h"
#include "host/common/program_icon.h"
#include "host/common/screen_render.h"
#include "host/system/temporary_files.h"
#include "host/sdl/input_recorder.h"
#include "host/sdl/screenshot_key.h"
#include "host/common/shown_pointer.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_pointer_cursor.h"
#include "host/common/terminal_lines.h"
#include "host/sdl/title_text.h"
#include "host/sdl/window_fit.h"
#include "host/sdl/window_manager_check.h"

namespace host {

namespace {

SdlHost::InputWaitWatch& inputWaitWatch() {
    static SdlHost::InputWaitWatch watch;
    return watch;
}

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

constexpr Nanoseconds kFrameInterval = machine::kNanosecondsPerSecond / 60;
constexpr Nanoseconds kEventPumpInterval = 2'000'000;
// A sleep that input cannot end looks at the window's events when it wakes
// anyway and this long has passed since they were last looked at; it wakes
// for them only after the longer time.
constexpr Nanoseconds kSleepingPumpInterval = 50'000'000;
constexpr Nanoseconds kLongestUnpumped = 100'000'000;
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

// The largest whole multiple of 640 x 480 that fits a display's usable
// area, counted in the window's pixels (`pixelRatio` of them to a pixel of
// the desktop).
int fittingScale(int displayIndex, double pixelRatio) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(displayIndex, &usable) != 0) return 1;
    return largestFittingScale(static_cast<int>(usable.w * pixelRatio), static_cast<int>(usable.h * pixelRatio));
}

// The display whose area holds the point, -1 for none.
int displayAt(int x, int y) {
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && x >= bounds.x && x < bounds.x + bounds.w && y >= bounds.y &&
            y < bounds.y + bounds.h)
            return i;
    }
    return -1;
}

// Which display the window system is: the driver and the display's name.
std::string displayName() {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    const char* variable = name == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY";
    if (const char* value = std::getenv(variable)) name += std::string(" ") + value;
    return name;
}

std::string sdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// SDL falls back to drivers that draw nowhere when no display answers; they
// count only when asked for by name (SDL_VIDEODRIVER), as tests do.
bool drawsNowhere(const char* driver) {
    const std::string name = driver ? driver : "";
    return (name == "offscreen" || name == "dummy") && !isSet("SDL_VIDEODRIVER");
}

void setWindowIcon(SDL_Window* window) {
    RgbImage icon = programIcon(2);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgb.data(), icon.width, icon.height, 24,
                                                              icon.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

NoDisplay::NoDisplay()
    : HostFailure("no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set): "
                         "use --headless to run without a window, or set DISPLAY") {}

SdlHost::SdlHost(SdlHostOptions options)
    : options_(std::move(options)), start_(std::chrono::steady_clock::now()),
      timeOfDayAtStart_(options_.timeOfDayAtStart.value_or(localTimeOfDay(std::chrono::system_clock::now()))) {}

SdlHost::~SdlHost() { close(); }

Nanoseconds SdlHost::now() {
    const auto at = paused_ ? pausedAt_ : std::chrono::steady_clock::now();
    return static_cast<Nanoseconds>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(at - start_ - pausedFor_).count());
}

std::uint32_t SdlHost::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void SdlHost::attach(machine::HostFront& front) {
    front_ = &front;
    // An idle shell is no reason to keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The end signals are this host's (EndSignals), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
        // Without a display the display libraries SDL tries complain on
        // standard error; the one line of NoDisplay says it all.
        const bool noDisplayNamed = !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY");
        MutedStandardError muted(noDisplayNamed || options_.quiet);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (noDisplayNamed && !isSet("SDL_VIDEODRIVER")) throw NoDisplay();
            throw HostFailure(sdlFailure("cannot start the display"));
        }
    }
    videoStarted_ = true;
    if (drawsNowhere(SDL_GetCurrentVideoDriver())) throw NoDisplay();
    if (!options_.recordFile.empty())
        recorder_ = std::make_unique<InputRecorder>(options_.recordFile, timeOfDayAtStart_);

    chooseFirstPlace();
    // High-density displays draw the picture in their own pixels: a whole
    // scale there is as crisp as anywhere.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const int x = windowedPlaced_ ? windowedX_ : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    const int y = windowedPlaced_ ? windowedY_ : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    window_ = SDL_CreateWindow(kProgramTitle, x, y, windowedWidth_, windowedHeight_, flags);
    if (!window_) throw HostFailure(sdlFailure("cannot open the window"));
    {
        // Where the window's pixels are smaller than the desktop's, the
        // scale counts the window's pixels.
        int pixelWidth = 0, pixelHeight = 0;
        SDL_GetWindowSizeInPixels(window_, &pixelWidth, &pixelHeight);
        const double ratio = static_cast<double>(pixelWidth) / windowedWidth_;
        const int scale = firstScale(ratio);
        if (ratio > 1 || scale * kScreenWidth != windowedWidth_) {
            windowedWidth_ = static_cast<int>(kScreenWidth * scale / ratio + 0.5);
            windowedHeight_ = static_cast<int>(kScreenHeight * scale / ratio + 0.5);
            SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        }
        // Never smaller than the picture at scale 1: every size shows a whole scale.
        SDL_SetWindowMinimumSize(window_, static_cast<int>(kScreenWidth / ratio + 0.5),
                                 static_cast<int>(kScreenHeight / ratio + 0.5));
        if (scale < options_.scale && !options_.quiet)
            writeTerminalLine("a window of scale " + std::to_string(options_.scale) +
                              " does not fit the display; scale " + std::to_string(scale) + " does");
    }
    setWindowIcon(window_);
    updateTitle(now());
    presenter_ = std::make_unique<SdlPresenter>(window_, options_.presentation);
    if (options_.verbose) writeTerminalLine("the picture goes through the " + presenter_->description());
    cursor_ = std::make_unique<SdlPointerCursor>();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    if (startFullscreen_) enterFullscreen();

    audio_ = std::make_unique<SdlAudio>(options_.quiet);
    volume_ = std::clamp(options_.volume, 0, 100);
    muted_ = options_.muted;
    audio_->setVolume(effectiveVolume());
    privateFolder_ = makePrivateFolder("tessarin-window");
    front_->attachAudio(this);
}

void SdlHost::chooseFirstPlace() {
    displayName_ = displayName();
    std::optional<WindowState> kept;
    if (!options_.stateFile.empty()) {
        std::string problem;
        kept = readWindowState(options_.stateFile, problem);
        if (!problem.empty() && !options_.quiet) writeTerminalLine(problem);
    }
    // Kept for another display, or for a place no display shows now: not ours.
    if (kept && kept->display != displayName_) kept.reset();
    int display = 0;
    if (kept) {
        const int found = displayAt(kept->x + kScreenWidth / 2, kept->y + kScreenHeight / 2);
        if (found < 0) kept.reset();
        else display = found;
    }
    firstDisplay_ = display;
    wantedScale_ = options_.scale > 0 ? options_.scale : kept ? kept->scale : 0;
    const int scale = firstScale(1);
    windowedWidth_ = kScreenWidth * scale;
    windowedHeight_ = kScreenHeight * scale;
    if (kept) {
        windowedX_ = kept->x;
        windowedY_ = kept->y;
        windowedPlaced_ = true;
    }
    startFullscreen_ = options_.fullscreen.value_or(kept && kept->fullscreen);
}

int SdlHost::firstScale(double pixelRatio) const {
    const int fits = fittingScale(firstDisplay_, pixelRatio);
    return wantedScale_ > 0 ? std::min(wantedScale_, fits) : fits;
}

void SdlHost::keepState() {
    if (options_.stateFile.empty() || !window_) return;
    if (!fullscreen_) {
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    }
    WindowState state;
    state.display = displayName_;
    // The place of the window manager's frame: a new window asking for it
    // gets its frame put there. Fullscreen has none; the window had.
    int top = windowedFrameTop_, left = windowedFrameLeft_;
    if (!fullscreen_ && SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    // In the window's pixels, as the scale is given.
    int pixelWidth = windowedWidth_, pixelHeight = windowedHeight_;
    if (!fullscreen_) SDL_GetWindowSizeInPixels(window_, &pixelWidth, &pixelHeight);
    state.scale = std::max(1, std::min(pixelWidth / kScreenWidth, pixelHeight / kScreenHeight));
    state.x = windowedX_ - left;
    state.y = windowedY_ - top;
    state.fullscreen = fullscreen_;
    if (const std::string error = writeWindowState(options_.stateFile, state); !error.empty())
        writeTerminalLine(error);
}

void SdlHost::close() {
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder_, ignored);
        privateFolder_.clear();
    }
    audio_.reset();
    cursor_.reset();
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void SdlHost::toggleFullscreen() {
    if (fullscreen_) leaveFullscreen();
    else enterFullscreen();
}

// With a window manager, it is asked for fullscreen. Without one nothing
// would answer, and SDL would draw for a size the window never gets: the
// host makes the window borderless and lays it over the display itself.
void SdlHost::enterFullscreen() {
    if (fullscreen_) return;
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    windowedPlaced_ = true;
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    if (SDL_GetWindowBordersSize(window_, &windowedFrameTop_, &windowedFrameLeft_, nullptr, nullptr) != 0)
        windowedFrameTop_ = windowedFrameLeft_ = 0;
    coverFullscreen_ = !hasWindowManager(window_);
    if (coverFullscreen_) {
        int display = SDL_GetWindowDisplayIndex(window_);
        SDL_Rect bounds{};
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
    } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return;
    }
    fullscreen_ = true;
    presenter_->windowChanged();
}

void SdlHost::leaveFullscreen() {
    if (!fullscreen_) return;
    if (coverFullscreen_) SDL_SetWindowBordered(window_, SDL_TRUE);
    else SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    fullscreen_ = false;
    coverFullscreen_ = false;
    presenter_->windowChanged();
}

void SdlHost::windowAction(WindowAction action) {
    switch (action) {
        case WindowAction::ToggleFullscreen: toggleFullscreen(); break;
        case WindowAction::Screenshot: saveScreenshot(); break;
        case WindowAction::ToggleMute: changeVolume(volume_, !muted_); break;
        case WindowAction::VolumeDown: changeVolume(std::max(0, volume_ - kVolumeStep), false); break;
        case WindowAction::VolumeUp: changeVolume(std::min(100, volume_ + kVolumeStep), false); break;
        case WindowAction::TogglePause: togglePause(); break;
    }
}

void SdlHost::changeVolume(int percent, bool muted) {
    volume_ = percent;
    muted_ = muted;
    if (audio_) audio_->setVolume(effectiveVolume());
    title_.notice(muted_ ? "sound off" : "volume " + std::to_string(volume_) + "%", now());
    updateTitle(now());
}

// The PC's clock stops where it is: machine time leaves out the pause, and
// the sound device stops with it.
void SdlHost::togglePause() {
    paused_ = !paused_;
    if (paused_) {
        pausedAt_ = std::chrono::steady_clock::now();
    } else {
        pausedFor_ += std::chrono::steady_clock::now() - pausedAt_;
        // A wait that began before the pause runs on from where it stopped.
        eventPumped_ = false;
    }
    if (audio_) audio_->setPaused(paused_);
    title_.setPaused(paused_);
    updateTitle(now());
}

void SdlHost::holdWhilePaused() {
    while (paused_ && window_) {
        if (noteEndSignal() || quitRequested_) break;
        const Nanoseconds t = now();
        updateTitle(t);
        presentIfDue(t);
        int timeoutMs = 100;
        if (const Nanoseconds change = title_.nextChange(t); change != machine::kNever)
            timeoutMs = static_cast<int>(std::clamp<Nanoseconds>((change - t) / 1'000'000 + 1, 1, 100));
        if (framePending()) timeoutMs = std::min(timeoutMs, 17);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeoutMs)) handleEvent(event, InputDelivery::Discard);
    }
    if (paused_ && (quitRequested_ || endSignal() != 0)) togglePause();
}

void SdlHost::updateTitle(Nanoseconds t) {
    if (!window_) return;
    const std::string text = title_.text(t);
    if (text == shownTitle_) return;
    SDL_SetWindowTitle(window_, text.c_str());
    shownTitle_ = text;
}

std::string SdlHost::title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

std::optional<WindowPlace> SdlHost::windowPlace() {
    if (!window_) return std::nullopt;
    WindowPlace place;
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    SDL_GetWindowSize(window_, &place.width, &place.height);
    // As a new window asks for its place: a window manager puts its frame
    // there, and a frame like this window's puts the window where this is.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        place.x -= left;
        place.y -= top;
    }
    return place;
}

void SdlHost::takeFocusBack() {
    if (!window_) return;
    SDL_PumpEvents();
    takeEvents(InputDelivery::Discard);
    if (!focusLost_) return;
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    focusLost_ = false;
}

std::string SdlHost::speakerCaptureFile() {
    if (privateFolder_.empty()) return {};
    return (privateFolder_ / "speaker.wav").string();
}

void SdlHost::pump(InputDelivery delivery) {
    if (!window_) return;
    holdWhilePaused();
    const Nanoseconds t = now();
    // Until the next wait that input can end, the loop is one that sleeps
    // regardless of input: its events can wait as long as in its sleeps.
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
    if (delivery == InputDelivery::Deliver) deliverPointer();
}

bool SdlHost::noteEndSignal() {
    if (endSignal() == 0) return false;
    front_->requestQuit();
    quitRequested_ = true;
    return true;
}

void SdlHost::handleEvent(const SDL_Event& event, InputDelivery delivery) {
    switch (event.type) {
        case SDL_QUIT:
            quitRequested_ = true;
            front_->requestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quitRequested_ = true;
                    front_->requestQuit();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focusLost_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focusLost_ = false;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    presenter_->windowChanged();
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
            for (machine::Key key : mapTextInput(event.text.text)) pressKey(key);
            break;
        // The mouse is followed under Discard as well, so that the driver
        // learns where it is (and which buttons are down) once input counts.
        // Under Deliver each press and release goes to the driver as it
        // comes, so that a click made within one batch of events is a click.
        case SDL_MOUSEMOTION:
            notePointerAt(event.motion.x, event.motion.y);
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
            notePointerAt(event.button.x, event.button.y);
            // Each press and release reaches the driver, however quickly
            // the next follows in the same batch of events.
            if (delivery == InputDelivery::Deliver) deliverPointer();
            break;
        }
        default:
            break;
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
    if (paused_) return;
    const KeyAction action = mapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
    // Some systems send Ctrl or Alt with a letter as text as well; the key
    // stands for both.
    const bool withCtrlOrAlt = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    textSuppressed_ = action.kind != KeyActionKind::None && withCtrlOrAlt;
    switch (action.kind) {
        case KeyActionKind::None:
            break;
        case KeyActionKind::CtrlBreak:
            if (delivery == InputDelivery::Deliver) pressCtrlBreak();
            break;
        case KeyActionKind::PressKey:
            if (delivery == InputDelivery::Deliver) pressKey(action.key);
            break;
    }
}

void SdlHost::pressKey(machine::Key key) {
    front_->pressKey(key);
    if (recorder_) recorder_->key(now(), key);
}

void SdlHost::pressCtrlBreak() {
    front_->pressCtrlBreak();
    if (recorder_) recorder_->ctrlBreak(now());
}

void SdlHost::saveScreenshot() {
    const std::filesystem::path folder = picturesFolder([](const char* name) { return std::getenv(name); });
    if (folder.empty()) {
        writeTerminalLine("no folder for the screenshot: HOME is not set");
        return;
    }
    const std::filesystem::path file = screenshotFile(folder, std::time(nullptr));
    // A screenshot that cannot be saved is said and the run goes on.
    try {
        host::saveScreenshot(front_->frame(), file);
    } catch (const HostFailure& failure) {
        writeTerminalLine(failure.what());
        return;
    }
    if (!options_.quiet) writeTerminalLine("screenshot saved to " + file.string());
    // The replay takes the same screenshot, into its own folder.
    if (recorder_) recorder_->screenshot(now(), file.filename().string());
}

void SdlHost::notePointerAt(int windowX, int windowY) {
    const ScreenPoint at = screenPointAt(presenter_->windowArea(), windowX, windowY);
    pointerX_ = std::clamp(at.x, 0, kScreenWidth - 1);
    pointerY_ = std::clamp(at.y, 0, kScreenHeight - 1);
    pointerWindowX_ = windowX;
    pointerWindowY_ = windowY;
    pointerSeen_ = true;
    pointerChanged_ = true;
}

void SdlHost::deliverPointer() {
    if (!pointerChanged_) return;
    pointerChanged_ = false;
    front_->movePointer(pointerX_, pointerY_);
    if (recorder_) recorder_->pointer(now(), pointerX_, pointerY_);
    for (machine::MouseButton button : {machine::MouseButton::Left, machine::MouseButton::Right}) {
        const bool down = (buttons_ & static_cast<std::uint16_t>(button)) != 0;
        if (down) front_->pressButton(button);
        else front_->releaseButton(button);
        if (recorder_) recorder_->button(now(), button, down);
    }
}

// The window system draws the arrow while the window's pointer is over the
// picture at the place the driver has it; elsewhere (in a bar, outside the
// window during a drag, while input is held back) and where no cursor can
// be made, the host draws it at the driver's place, cut off at the
// picture's edge.
SdlHost::PointerShowing SdlHost::pointerShowing(const machine::Frame& frame) const {
    PointerShowing showing;
    const machine::PointerView& mouse = frame.pointer;
    if (!mouse.visible || frame.mode != machine::VideoMode::Graphics640x480) return showing;
    if (pointerSeen_ && cursor_->available()) {
        const PictureArea area = presenter_->windowArea();
        const ScreenPoint at = screenPointAt(area, pointerWindowX_, pointerWindowY_);
        const bool over = pointerWindowX_ >= area.left && pointerWindowY_ >= area.top && at.x < kScreenWidth &&
                          at.y < kScreenHeight;
        if (over && at == ScreenPoint{mouse.x, mouse.y}) {
            showing.cursor = true;
            showing.cursorDotSize = std::max(1, static_cast<int>(area.scale + 0.5));
            showing.cursorWidth = std::min(kPointerWidth * showing.cursorDotSize, area.left + area.width - pointerWindowX_);
            showing.cursorHeight =
                std::min(kPointerHeight * showing.cursorDotSize, area.top + area.height - pointerWindowY_);
            return showing;
        }
    }
    showing.drawn = {true, mouse.x, mouse.y};
    return showing;
}

bool SdlHost::framePending() const {
    if (!window_) return false;
    const machine::Frame frame = front_->frame();
    const PointerShowing showing = pointerShowing(frame);
    return showing != shownPointer_ || presenter_->pending(frame, showing.drawn);
}

void SdlHost::presentIfDue(Nanoseconds t) {
    if (!framePending()) return;
    if (presented_ && t - lastPresent_ < kFrameInterval) return;
    present(t);
}

void SdlHost::present(Nanoseconds t) {
    const machine::Frame frame = front_->frame();
    PointerShowing showing = pointerShowing(frame);
    if (showing.cursor && !cursor_->show(showing.cursorDotSize, showing.cursorWidth, showing.cursorHeight))
        showing = pointerShowing(frame);  // no cursor can be made: the host draws it from now on
    if (!showing.cursor) cursor_->hide();
    if (presenter_->present(frame, showing.drawn)) front_->frameShown();
    shownPointer_ = showing;
    lastPresent_ = t;
    presented_ = true;
}

void SdlHost::watchInputWaits(InputWaitWatch watch) { inputWaitWatch() = std::move(watch); }

void SdlHost::waitUntil(Nanoseconds deadline, InputDelivery delivery) {
    if (!window_) {
        const Nanoseconds t = now();
        if (deadline > t) std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(deadline - t, kLongestSleep)));
        return;
    }
    sleeping_ = false;
    holdWhilePaused();
    if (delivery == InputDelivery::Deliver && inputWaitWatch()) inputWaitWatch()(front_->frame());
    // A quit asked for before this wait does not end it: a caller that
    // waits on regardless must still sleep.
    const std::uint64_t inputBefore = front_->inputGeneration();
    auto inputArrived = [&] { return front_->inputGeneration() != inputBefore; };

    // The queue's own wait looks at the window's events first, so the loop
    // looks at them only when one has come: a wait that times out costs
    // the window system no more than that one look.
    for (;;) {
        // A signal that ends programs wakes no event queue: it is looked
        // for at every turn, which comes at least every kLongestSleep.
        if (noteEndSignal()) return;
        const Nanoseconds t = now();
        updateTitle(t);
        presentIfDue(t);
        if (t >= deadline) return;

        Nanoseconds wake = std::min({deadline, t + kLongestSleep, title_.nextChange(t)});
        if (framePending()) wake = std::min(wake, lastPresent_ + kFrameInterval);
        if (const auto feedIn = audio_ ? audio_->feed() : std::nullopt) wake = std::min(wake, t + *feedIn);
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
        if (!SDL_WaitEventTimeout(&event, timeoutMs)) continue;
        handleEvent(event, delivery);
        takeEvents(delivery);
        holdWhilePaused();
        if (inputArrived()) return;
    }
}

void SdlHost::sleepUntil(Nanoseconds deadline, InputDelivery delivery) {
    if (!window_) {
        waitUntil(deadline, delivery);
        return;
    }
    sleeping_ = true;
    const bool quitBefore = quitRequested_;
    for (;;) {
        holdWhilePaused();
        Nanoseconds t = now();
        if (t - lastEventPump_ >= kSleepingPumpInterval) {
            handleEvents(delivery);
            holdWhilePaused();
            t = now();
        }
        updateTitle(t);
        noteEndSignal();
        if (quitRequested_ && !quitBefore) return;
        presentIfDue(t);
        if (t >= deadline) return;
        Nanoseconds wake = std::min({deadline, lastEventPump_ + kLongestUnpumped, title_.nextChange(t)});
        if (framePending()) wake = std::min(wake, lastPresent_ + kFrameInterval);
        if (const auto feedIn = audio_ ? audio_->feed() : std::nullopt) wake = std::min(wake, t + *feedIn);
        if (wake > t) std::this_thread::sleep_for(std::chrono::nanoseconds(wake - t));
    }
}

void SdlHost::play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) {
    if (audio_) audio_->play(at, now(), stereoFrames);
}

void SdlHost::setTitleNotice(const std::string& notice) {
    title_.setBase(notice.empty() ? std::string(kProgramTitle) : std::string(kProgramTitle) + ": " + titleUtf8(notice));
    updateTitle(now());
}

void SdlHost::programEnding(int exitStatus) {
    (void)exitStatus;
    if (paused_) togglePause();
    if (recorder_) recorder_->end(now());
    keepState();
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
