/*
 * Runs the machine's screen, input and sound through one SDL window. attach builds the parts in
 * order of need, programEnding finishes the recording and the sound, and close takes everything
 * down. Pictures are pulled from the front: framePending compares the current frame and pointer
 * with what is shown, and present draws them. now(), which leaves out pauses, stamps recorded
 * input, sound and title notices alike, so these stay in step.
 */
#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

#include "host/common/muted_standard_error.h"
#include "host/common/program_icon.h"
#include "host/common/screen_render.h"
#include "host/system/temporary_files.h"
#include "host/common/terminal_lines.h"
#include "host/sdl/screenshot_key.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/title_text.h"

namespace host {

namespace {

constexpr auto kLongestSoundDrain = std::chrono::seconds(2);

// 13:45:07.25 local time gives 46800 + 2700 + 7 + 0.25 = 49507.25. The fraction is taken against
// the converted whole seconds, so the sum holds however to_time_t rounds.
double localTimeOfDay(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto fraction = at - std::chrono::system_clock::from_time_t(seconds);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           std::chrono::duration<double>(fraction).count();
}

std::string sdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// A variable set to an empty string counts as not set.
bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// SDL falls back to drivers that draw nowhere when no display answers; they
// count only when asked for by name (SDL_VIDEODRIVER), as tests do.
bool drawsNowhere(const char* driver) {
    // SDL gives null when no driver is running, and a std::string must not be built from null.
    const std::string name = driver ? driver : "";
    return (name == "offscreen" || name == "dummy") && !isSet("SDL_VIDEODRIVER");
}

void setWindowIcon(SDL_Window* window) {
    RgbImage icon = programIcon(2);
    // The surface borrows the pixels of icon, which therefore has to outlive it. Rows are packed,
    // 3 bytes a pixel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgb.data(), icon.width, icon.height, 24,
                                                              icon.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

WindowGeometryOptions geometryOptions(const SdlHostOptions& options) {
    return {options.fullscreen, options.scale, options.stateFile, options.quiet};
}

}  // namespace

NoDisplay::NoDisplay()
    : HostFailure("no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set): "
                         "use --headless to run without a window, or set DISPLAY") {}

// The members after options_ read it and not the parameter, which has been moved from, so options_
// has to stay declared before them.
SdlHost::SdlHost(SdlHostOptions options)
    : options_(std::move(options)), pause_(title_),
      timeOfDayAtStart_(options_.timeOfDayAtStart.value_or(localTimeOfDay(std::chrono::system_clock::now()))),
      input_([this] { return now(); }), geometry_(geometryOptions(options_)) {}

SdlHost::~SdlHost() { close(); }

std::uint32_t SdlHost::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void SdlHost::startVideo() {
    // An idle shell is no reason to keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Keeps the edges of enlarged pixels sharp instead of blending neighbours.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The end signals are this host's (EndSignals), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
        // Without a display the display libraries SDL tries complain on
        // standard error; the one line of NoDisplay says it all.
        const bool noDisplayNamed = !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY");
        MutedStandardError muted(noDisplayNamed || options_.quiet);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            // When a driver was asked for by name, its failure is reported with SDL's own reason
            // rather than as a missing display.
            if (noDisplayNamed && !isSet("SDL_VIDEODRIVER")) throw NoDisplay();
            throw HostFailure(sdlFailure("cannot start the display"));
        }
    }
    // Set before the driver check, so that close still shuts video down when that check throws.
    videoStarted_ = true;
    if (drawsNowhere(SDL_GetCurrentVideoDriver())) throw NoDisplay();
}

void SdlHost::attach(machine::HostFront& front) {
    front_ = &front;
    startVideo();
    // Comes before the window is made, so a recording that cannot be written fails without a
    // window flashing up.
    input_.start(front, options_.recordFile, timeOfDayAtStart_);

    window_ = geometry_.open(kProgramTitle);
    setWindowIcon(window_);
    updateTitle(now());
    presenter_ = std::make_unique<SdlPresenter>(window_, options_.presentation);
    if (options_.verbose) writeTerminalLine("the picture goes through the " + presenter_->description());
    pointer_.windowOpened();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    // The presenter has to exist by now, since it is told when the window changes.
    if (geometry_.startsFullscreen() && geometry_.enterFullscreen()) presenter_->windowChanged();

    audio_ = std::make_unique<SdlAudio>(options_.quiet);
    pause_.useAudio(audio_.get(), options_.volume, options_.muted);
    privateFolder_ = makePrivateFolder("tessarin-window");
    front_->attachAudio(this);
}

// Runs from programEnding and again from the destructor, and also after an attach that threw
// halfway. Each handle is therefore tested or reset, so that nothing is released twice.
void SdlHost::close() {
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder_, ignored);
        privateFolder_.clear();
    }
    // pause_ holds a plain pointer to the audio, so it must let go before the audio is destroyed.
    pause_.forgetAudio();
    audio_.reset();
    pointer_.windowClosed();
    // The presenter was made on the window and has to go before it.
    presenter_.reset();
    geometry_.closed();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void SdlHost::toggleFullscreen() {
    if (geometry_.toggleFullscreen()) presenter_->windowChanged();
}

void SdlHost::windowAction(WindowAction action) {
    switch (action) {
        case WindowAction::ToggleFullscreen: toggleFullscreen(); break;
        case WindowAction::Screenshot: saveScreenshot(); break;
        case WindowAction::ToggleMute: pause_.toggleMute(); break;
        case WindowAction::VolumeDown: pause_.volumeDown(); break;
        case WindowAction::VolumeUp: pause_.volumeUp(); break;
        case WindowAction::TogglePause: togglePause(); return;
    }
    // Mute and volume may have changed title_, which pause_ was given. Saving a screenshot updates
    // the title itself, as does togglePause above.
    if (action != WindowAction::ToggleFullscreen && action != WindowAction::Screenshot) updateTitle(now());
}

// The PC's clock stops where it is: machine time leaves out the pause, and
// the sound device stops with it.
void SdlHost::togglePause() {
    pause_.togglePause();
    // A wait that began before the pause runs on from where it stopped.
    if (!pause_.paused()) eventPumped_ = false;
    updateTitle(now());
}

void SdlHost::holdWhilePaused() {
    while (pause_.paused() && window_) {
        if (noteEndSignal() || quitRequested_) break;
        const Nanoseconds t = now();
        updateTitle(t);
        presentIfDue(t);
        // The upper limit on a wait, so that the loop comes round to look for an end signal even
        // when no event arrives.
        int timeoutMs = 100;
        // A title change 30,400,000 ns away gives 30 + 1 = 31 ms: the added 1 makes up for the
        // division rounding down, and the clamp keeps the wait from being zero.
        if (const Nanoseconds change = title_.nextChange(t); change != machine::kNever)
            timeoutMs = static_cast<int>(std::clamp<Nanoseconds>((change - t) / 1'000'000 + 1, 1, 100));
        // About one frame at 60 a second (1000 / 60 = 16.7), so a changed picture is not held up.
        if (framePending()) timeoutMs = std::min(timeoutMs, 17);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeoutMs)) handleEvent(event, InputDelivery::Discard);
    }
    // Leaving because of a quit resumes the PC, so that machine time moves again while the program
    // ends. After an ordinary resume the first test is already false.
    if (pause_.paused() && (quitRequested_ || endSignal() != 0)) togglePause();
}

void SdlHost::updateTitle(Nanoseconds t) {
    if (!window_) return;
    const std::string text = title_.text(t);
    // Called on each turn of the paused loop, so the window system is only bothered when the text
    // differs.
    if (text == shownTitle_) return;
    SDL_SetWindowTitle(window_, text.c_str());
    shownTitle_ = text;
}

std::string SdlHost::title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

void SdlHost::takeFocusBack() {
    if (!window_) return;
    // Waiting events are handled first, so that focusLost_ takes in a loss of focus that was still
    // queued.
    SDL_PumpEvents();
    takeEvents(InputDelivery::Discard);
    if (!focusLost_) return;
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    focusLost_ = false;
}

std::string SdlHost::speakerCaptureFile() {
    // The folder exists only between attach and close.
    if (privateFolder_.empty()) return {};
    return (privateFolder_ / "speaker.wav").string();
}

// Where the screenshot went, or why it did not, stays in the title for a
// few seconds: long enough to read a path.
void SdlHost::saveScreenshot() {
    constexpr Nanoseconds kScreenshotNoticeTime = 5 * machine::kNanosecondsPerSecond;
    // Used for failures, which reach the terminal even under quiet; the success line below does
    // not.
    const auto say = [this](const std::string& text) {
        writeTerminalLine(text);
        title_.notice(titleUtf8(text), now(), kScreenshotNoticeTime);
        updateTitle(now());
    };
    const std::filesystem::path folder = picturesFolder([](const char* name) { return std::getenv(name); });
    if (folder.empty()) {
        say("no folder for the screenshot: HOME is not set");
        return;
    }
    const std::filesystem::path file = screenshotFile(folder, std::time(nullptr));
    // A screenshot that cannot be saved is said and the run goes on.
    try {
        // The qualifier is needed: the plain name would find this member function, not the one
        // that writes the file.
        host::saveScreenshot(front_->frame(), file);
    } catch (const HostFailure& failure) {
        say(failure.what());
        return;
    }
    const std::string saved = "screenshot saved to " + file.string();
    if (!options_.quiet) writeTerminalLine(saved);
    title_.notice(titleUtf8(saved), now(), kScreenshotNoticeTime);
    updateTitle(now());
    // The replay takes the same screenshot, into its own folder.
    input_.screenshot(file.filename().string());
}

bool SdlHost::framePending() {
    if (!window_) return false;
    const machine::Frame frame = front_->frame();
    const WindowPointer::Showing showing = pointer_.showing(frame, *presenter_);
    // Either one is enough: a pointer that shows differently, or a picture the presenter has yet
    // to draw with that pointer in it.
    return pointer_.differs(showing) || presenter_->pending(frame, showing.drawn);
}

void SdlHost::present() {
    const machine::Frame frame = front_->frame();
    const DrawnPointer drawn = pointer_.show(frame, *presenter_);
    // The front hears of a shown frame only when the presenter reports that it presented one.
    if (presenter_->present(frame, drawn)) front_->frameShown();
}

void SdlHost::play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) {
    // Sound that comes before attach or after close is dropped.
    if (audio_) audio_->play(at, now(), stereoFrames);
}

void SdlHost::setTitleNotice(const std::string& notice) {
    titleNotice_ = notice;
    // The notice and the program's name are kept apart, so that a change of one rebuilds the title
    // without losing the other.
    title_.setBase(titleUtf8(shellTitle(titleNotice_, runningProgram_)));
    updateTitle(now());
}

void SdlHost::setProgramRunning(const std::string& name) {
    runningProgram_ = name;
    title_.setBase(titleUtf8(shellTitle(titleNotice_, runningProgram_)));
    updateTitle(now());
    // The next present shows the pointer so (framePending sees it differ).
    pointer_.setBusy(!name.empty());
}

void SdlHost::programEnding(int exitStatus) {
    (void)exitStatus;
    // Resuming comes first: a paused device takes nothing, so queued sound would never drain and
    // the loop below would run to its limit.
    if (pause_.paused()) togglePause();
    input_.end();
    // Has to happen while the window still exists, before close.
    geometry_.keepState();
    if (audio_ && window_ && audio_->busy()) {
        const auto giveUp = std::chrono::steady_clock::now() + kLongestSoundDrain;
        // busy() also feeds the ring, so asking it about every 10 ms is what keeps the sound
        // moving. The limit runs on the steady clock, so a device that stalls cannot hold up the
        // exit.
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
