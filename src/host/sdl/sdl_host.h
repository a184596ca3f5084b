#pragma once
// The host with a real window: the machine's screen scaled by whole numbers
// in a resizable 4:3 window that fits the display and opens where it was
// left, with keys of its own (window_keys.h: fullscreen, screenshot, volume,
// pause), its pointer following the mouse over the window without capturing
// it, the keyboard typed into the BIOS buffer, and the machine's sound on the
// default audio device.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "host/system/end_signals.h"
#include "host/common/frame_pacer.h"
#include "host/common/terminal_lines.h"
#include "host/host.h"
#include "host/sdl/pause_and_volume.h"
#include "host/sdl/recorded_input.h"
#include "host/sdl/sdl_presenter.h"
#include "host/sdl/window_geometry.h"
#include "host/sdl/window_keys.h"
#include "host/sdl/window_pointer.h"
#include "host/sdl/window_title.h"

struct SDL_Window;
union SDL_Event;

namespace host {

class SdlAudio;

struct SdlHostOptions {
    // Start in fullscreen or in the window; unset: as the window was left.
    std::optional<bool> fullscreen;
    // The window's size in whole multiples of 640 x 480, reduced to the
    // largest that fits the display; 0: as the window was left, else the
    // largest that fits.
    int scale = 0;
    // Where the window's scale, place and fullscreen state are kept from one
    // run to the next; nothing is kept when empty.
    std::filesystem::path stateFile;
    // The loudness of all sound, 0 to 100, and whether it starts muted.
    int volume = 100;
    bool muted = false;
    // No notices on standard error, and the audio libraries' own warnings
    // kept off it.
    bool quiet = false;
    // Seconds since midnight at machine time 0; the time of day when unset.
    std::optional<double> timeOfDayAtStart;
    // Where the user's input is written as a script; none when empty.
    std::string recordFile;
    // Say on standard error how the picture reaches the window.
    bool verbose = false;
    PresentationChoice presentation = PresentationChoice::Automatic;
};

// There is no display to open a window on (no X11 or Wayland display;
// SDL would fall back to drawing nowhere).
struct NoDisplay : HostFailure {
    NoDisplay();
};

class SdlHost : public Host, private PacedPicture {
public:
    explicit SdlHost(SdlHostOptions options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Called on the shell's thread whenever a window begins a wait for input
    // that goes to the machine, with the frame as it is then: a program that
    // runs the shell in its own process (a test playing the user) learns
    // that the shell has done all it could and waits. Set before the shell
    // runs, cleared (empty) after it ended.
    using InputWaitWatch = std::function<void(const machine::Frame&)>;
    static void watchInputWaits(InputWaitWatch watch);

    // Opens the window and the sound device; throws NoDisplay without a
    // display, HostFailure when no window can be made (or the
    // recording cannot be written). Without a sound device the host is silent.
    void attach(machine::HostFront& front) override;
    // Monotonic time since the host was made, the pauses left out.
    Nanoseconds now() override { return pause_.now(); }
    double timeOfDayAtStart() const override { return timeOfDayAtStart_; }
    // Looks at the window's events at most every 2 ms (every 50 ms after a
    // sleep that input could not end, until the next wait); presents a changed
    // picture at most 60 times a second.
    void pump(InputDelivery delivery) override;
    // Blocks on the event queue until input reaches the machine (or the
    // window is closed) or the deadline passes, presenting due frames on
    // the way. Under Discard only the deadline and a close end it.
    void waitUntil(Nanoseconds deadline, InputDelivery delivery) override;
    // Sleeps to the deadline, presenting due frames on the way and looking
    // at the window's events every few hundredths of a second.
    void sleepUntil(Nanoseconds deadline, InputDelivery delivery) override;
    void play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) override;
    // Until the window closes at the end of the program.
    bool showsWindow() const override { return window_ != nullptr; }
    // Lets queued sound finish (at most 2 s), keeps the window's state,
    // then closes sound and window.
    void programEnding(int exitStatus) override;
    // The speaker player's sound comes to the host's own sound device, so
    // that the volume and the pause hold for it too.
    std::string speakerCaptureFile() override;
    void setTitleNotice(const std::string& notice) override;
    void setProgramRunning(const std::string& name) override;
    std::optional<WindowPlace> windowPlace() override { return geometry_.place(); }
    void takeFocusBack() override;

    // The SDL id of the window, 0 before attach.
    std::uint32_t windowId() const;
    // Whether the window system draws the pointer now (else the host does,
    // or it is hidden).
    bool pointerIsSystemCursor() const { return pointer_.isSystemCursor(); }
    // Whether the pointer over the window shows that the desktop is busy.
    bool pointerShowsBusy() const { return pointer_.busy(); }
    bool paused() const { return pause_.paused(); }
    // The loudness that leaves the mixer now, 0 when muted.
    int effectiveVolume() const { return pause_.effectiveVolume(); }
    std::string title() const;

private:
    // The pacer's side of the two waits (sdl_host_waits.cpp).
    class Turns;
    class InputWaitTurns;
    class SleepTurns;

    void startVideo();
    // Looks at the window system once and handles every event it gave,
    // then hands the pointer to the driver; takeEvents without the look.
    void handleEvents(InputDelivery delivery);
    void takeEvents(InputDelivery delivery);
    void handleEvent(const SDL_Event& event, InputDelivery delivery);
    void handleWindowEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_Event& event, InputDelivery delivery);
    void handleText(const SDL_Event& event, InputDelivery delivery);
    void handleButton(const SDL_Event& event, InputDelivery delivery);
    // A close of the window or a signal that ends programs: asks the
    // machine to quit.
    void quit();
    // A signal that ends programs came: asks the machine to quit, as a
    // closed window does. True when one came.
    bool noteEndSignal();
    void saveScreenshot();
    void windowAction(WindowAction action);
    void toggleFullscreen();
    void togglePause();
    // While the PC is paused: the window lives on (events, title, picture)
    // and nothing reaches the machine, until it resumes or is closed.
    void holdWhilePaused();
    void updateTitle(Nanoseconds t);
    // Shows the picture if it changed and the frame rate allows it now.
    void presentIfDue(Nanoseconds t) { pacer_.presentIfDue(*this, t); }
    // The picture and the pointer as they are now, shown.
    void present() override;
    // The window does not show the machine's picture as it is now.
    bool framePending() override;
    void close();

    SdlHostOptions options_;
    // Caught from the start: they end the program as a closed window does.
    EndSignals endSignals_;
    WindowTitle title_;
    // What the shell said for the title, and the program that runs in front of it.
    std::string titleNotice_;
    std::string runningProgram_;
    PauseAndVolume pause_;
    double timeOfDayAtStart_ = 0;
    machine::HostFront* front_ = nullptr;
    RecordedInput input_;

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    WindowGeometry geometry_;
    std::unique_ptr<SdlPresenter> presenter_;
    WindowPointer pointer_;
    FramePacer pacer_;
    std::string shownTitle_;
    // The window had the keyboard and lost it while a program ran.
    bool focusLost_ = false;
    std::filesystem::path privateFolder_;
    std::unique_ptr<SdlAudio> audio_;

    Nanoseconds lastEventPump_ = 0;
    bool eventPumped_ = false;
    // The last wait was one that input could not end.
    bool sleeping_ = false;
    // The user closed the window: a sleep ends at once.
    bool quitRequested_ = false;
    // The text input right after a Ctrl or Alt key that gave a key is dropped.
    bool textSuppressed_ = false;
};

}  // namespace host
