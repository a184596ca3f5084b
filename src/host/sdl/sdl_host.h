#pragma once
// The host with a real window: the machine's screen scaled by whole numbers
// in a resizable 4:3 window (Alt+Enter for fullscreen), its pointer following
// the mouse over the window without capturing it, the keyboard typed into
// the BIOS buffer, and the machine's sound on the default audio device.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "host/common/end_signals.h"
#include "host/common/screen_render.h"
#include "host/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

class SdlAudio;

struct SdlHostOptions {
    // Start in desktop fullscreen; Alt+Enter leaves it for the window.
    bool fullscreen = false;
};

class SdlHost : public Host {
public:
    explicit SdlHost(SdlHostOptions options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window and the sound device; throws std::runtime_error when
    // no window can be made. Without a sound device the host is silent.
    void attach(machine::HostFront& front) override;
    // Monotonic time since the host was made.
    Nanoseconds now() override;
    double timeOfDayAtStart() const override { return timeOfDayAtStart_; }
    // Looks at the window's events at most every 2 ms; presents a changed
    // picture at most 60 times a second.
    void pump(InputDelivery delivery) override;
    // Blocks on the event queue until input reaches the machine (or the
    // window is closed) or the deadline passes, presenting due frames on
    // the way. Under Discard only the deadline and a close end it.
    void waitUntil(Nanoseconds deadline, InputDelivery delivery) override;
    void play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) override;
    // Until the window closes at the end of the program.
    bool showsWindow() const override { return window_ != nullptr; }
    // Lets queued sound finish (at most 2 s), then closes sound and window.
    void programEnding(int exitStatus) override;

    // The SDL id of the window, 0 before attach.
    std::uint32_t windowId() const;

private:
    // Handles every queued event, then hands the pointer to the driver.
    void handleEvents(InputDelivery delivery);
    void handleEvent(const SDL_Event& event, InputDelivery delivery);
    void handleKeyDown(const SDL_Event& event, InputDelivery delivery);
    void deliverPointer();
    void toggleFullscreen();
    void chooseScaling();
    // Shows the picture if it changed and the frame rate allows it now.
    void presentIfDue(Nanoseconds t);
    void present(Nanoseconds t);
    void close();

    SdlHostOptions options_;
    // Caught from the start: they end the program as a closed window does.
    EndSignals endSignals_;
    std::chrono::steady_clock::time_point start_;
    double timeOfDayAtStart_ = 0;
    machine::HostFront* front_ = nullptr;

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int windowedWidth_ = 0;
    int windowedHeight_ = 0;
    std::unique_ptr<SdlAudio> audio_;

    Nanoseconds lastEventPump_ = 0;
    bool eventPumped_ = false;

    // What the window shows, to notice a change.
    struct ShownFrame {
        std::uint64_t generation = 0;
        machine::VideoMode mode = machine::VideoMode::Text80x25;
        bool pointerShown = false;
        int pointerX = 0;
        int pointerY = 0;
        bool operator==(const ShownFrame&) const = default;
    };
    static ShownFrame shownFrameOf(const machine::Frame& frame);
    // The window does not show the machine's picture as it is now.
    bool framePending() const;

    ShownFrame shown_{};
    bool frameStale_ = true;  // the window lost its picture (exposed, resized)
    RgbImage picture_;        // the machine's screen as last shown, without the pointer
    bool pictureRendered_ = false;
    Nanoseconds lastPresent_ = 0;
    bool presented_ = false;

    // The mouse as the window last saw it, handed over at the next delivery.
    int pointerX_ = 0;
    int pointerY_ = 0;
    std::uint16_t buttons_ = 0;
    bool pointerChanged_ = false;
    // The text input right after a Ctrl or Alt key that gave a key is dropped.
    bool textSuppressed_ = false;
};

}  // namespace host
