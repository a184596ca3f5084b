#pragma once
// Where the emulated machine meets the system it runs on. Three
// implementations: a real SDL2 window with audio, a headless host driven by
// a script on a virtual clock, and the page's host in a browser (canvas,
// page events, Web Audio). Nothing above this interface knows which one runs.
#include <cstdint>
#include <optional>
#include <string>

#include "machine/audio_out.h"
#include "machine/host_front.h"
#include "machine/machine_time.h"

namespace host {

using machine::Nanoseconds;

// The window on the desktop, in the desktop's pixels: its size, and the
// place a new window asks for to lie where it does (the corner of the
// window manager's frame).
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class InputDelivery {
    Deliver,  // input goes into the machine through its front
    Discard,  // a program runs in front of the shell: keep the window alive only
};

class Host : public machine::AudioOut {
public:
    ~Host() override = default;

    // Connects the host to the front of the machine it shows, feeds and
    // plays: the machine's sound comes to this host from then on.
    virtual void attach(machine::HostFront& front) = 0;

    // Time. `now` is machine time; `timeOfDayAtStart` the seconds since
    // midnight that machine time 0 corresponds to.
    virtual Nanoseconds now() = 0;
    virtual double timeOfDayAtStart() const = 0;

    // Cheap and called often: brings in input that is due and keeps the
    // window alive (events pumped, a changed frame shown).
    virtual void pump(InputDelivery delivery) = 0;
    // Sleeps until input arrives or machine time reaches the deadline. The
    // headless host jumps its clock; the SDL host blocks on its event queue,
    // the page's host gives the browser its turn (both paced by FramePacer).
    virtual void waitUntil(Nanoseconds deadline, InputDelivery delivery) = 0;
    // As waitUntil, for a caller whose wait input cannot end: input still
    // reaches the machine and a close still ends the wait, but the host may
    // look for them less often.
    virtual void sleepUntil(Nanoseconds deadline, InputDelivery delivery) { waitUntil(deadline, delivery); }

    // A host file that the speaker player may write its sound into instead
    // of playing it (the headless capture); empty when the player plays
    // through the host's sound device itself.
    virtual std::string speakerCaptureFile() { return {}; }

    // How long a program started now in front of the shell may run before
    // it is ended, in real time: a headless script that has no command
    // left, or only its quit, gives it the rest of its last wait, for
    // nothing from the script can reach it. kNever while input may still
    // come.
    virtual Nanoseconds timeLeftForPrograms() const { return machine::kNever; }

    // Whether the machine's screen is shown to someone in a window. Programs
    // the shell starts open windows of their own only when it is.
    virtual bool showsWindow() const { return false; }

    // The window's title: the program's name and, after it, `notice` (why
    // the shell ended, a setting that changed); the name alone for an empty
    // notice. The headless host keeps it for whoever asks. The window's own
    // notices (the volume, "Paused") show on top of it for a moment.
    virtual void setTitleNotice(const std::string& notice) { (void)notice; }
    // A program the shell started runs in front of the desktop, which takes
    // no input meanwhile: `name` (DOS text, a link's caption) while it runs,
    // empty once the shell resumes. A window's title names it and its
    // pointer shows that the desktop is busy.
    virtual void setProgramRunning(const std::string& name) { (void)name; }
    // Where the window is, for a program that opens a window beside it.
    virtual std::optional<WindowPlace> windowPlace() { return std::nullopt; }
    // A program the shell ran has ended: a window that lost the keyboard to
    // it comes back to the front with it.
    virtual void takeFocusBack() {}

    // The program ends with this exit status: final screenshot, flushes.
    virtual void programEnding(int exitStatus) { (void)exitStatus; }
};

}  // namespace host
