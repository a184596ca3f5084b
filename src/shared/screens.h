#pragma once
// The shell's screens. Every screen runs its loop and returns the screen
// that comes next; the dispatcher calls it. A change of screen is thus a
// return to the dispatcher, never a nested call.

enum class Screen {
    StartUp,             // the start-up sequence, also RestartShell
    ShowDesktop,
    ResumeAfterProgram,
    ReturnToDesktop,
    End,                 // the program ends normally
};
