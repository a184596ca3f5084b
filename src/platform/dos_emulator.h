#pragma once
// DOS programs in DOSBox: a DOS program image is handed to DOSBox on the
// host and waited for. The native build's DOS runner.
#include <functional>
#include <optional>
#include <string>

#include "platform/dos_runner.h"

namespace platform {

// How DOSBox's window is laid over the shell's: DOSBox's own scaler of its
// 640 x 400 picture, the largest whole factor (1 to 3) that the shell's
// window holds, and its top left corner so that the two centres meet.
struct EmulatorWindow {
    int scale = 1;
    int x = 0;
    int y = 0;
    bool operator==(const EmulatorWindow&) const = default;
};
// Nothing for a value that is not four whole numbers, a size above 0.
std::optional<EmulatorWindow> emulatorWindowOver(const std::string& shellWindow);

// Runs the image in DOSBox and waits until DOSBox ends.
//
// The image's folder is DOSBox's drive C: and the current directory, so that
// the files the program writes land beside it. DOSBox runs only .COM, .EXE
// and .BAT names: an image whose own name is a DOS .COM or .EXE name runs
// where it is; any other (HETSPEL.QSX) is copied into a private folder under
// its name with .EXE (it begins with "MZ") or .COM (a flat image) and run
// from there as drive D:. DOSBox reads only its own configuration from that
// folder, which is removed afterwards. `beforeStart` runs once everything is
// ready, right before DOSBox starts.
DosProgramRun runDosProgram(const DosProgramLaunch& launch, const std::function<void()>& beforeStart = {});

// The DOS runner that hands every program to DOSBox (runDosProgram).
class DosBoxRunner final : public DosRunner {
public:
    DosProgramRun run(const DosProgramLaunch& launch, const std::function<void()>& beforeStart) override {
        return runDosProgram(launch, beforeStart);
    }
};

}  // namespace platform
