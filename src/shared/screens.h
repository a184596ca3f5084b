#pragma once
// The shell's screens. Every screen runs its loop and returns the screen
// that comes next; the dispatcher calls it. A change of screen is thus a
// return to the dispatcher, never a nested call, and nothing piles up
// however often the user moves between screens.

enum class Screen {
    StartUp,              // the start-up sequence, also RestartShell
    ShowDesktop,          // desktop entries
    ResumeAfterProgram,
    ReturnToDesktop,
    MainLoop,
    OpenStartMenu,
    Launcher,             // PressedButtonId holds a link id
    HostProgramQuestion,  // AskedSlot's command waits for the user's consent
    ShutdownDialog,
    SoundSettingsDialog,
    SoundDeviceDialog,    // entered with the pointer hidden
    RestartConfirmation,
    GameRunner,
    LinkMenu,             // the link editor, on the right button; EditedSlot
    LinkDialog,           // holds the slot it works on
    LinkMove,
    DeleteConfirmation,
    SaveLinks,            // PendingLinkChanges to the drive
    End,                  // the program ends normally
};
