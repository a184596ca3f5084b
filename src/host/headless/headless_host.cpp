#include "host/headless/headless_host.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <stdexcept>

#include "host/common/png_writer.h"
#include "host/common/screen_render.h"
#include "host/common/shell_title.h"
#include "host/system/temporary_files.h"
#include "host/common/terminal_lines.h"

namespace host {

namespace {

using Kind = ScriptAction::Kind;

// One pump is the cost of one operation of the shell.
constexpr Nanoseconds kPumpCost = 1000;
// How often a key that found the keyboard buffer full looks again, and for
// how long.
constexpr Nanoseconds kKeyRetry = machine::kNanosecondsPerSecond / 100;
constexpr Nanoseconds kLongestKeyWait = machine::kNanosecondsPerSecond;
constexpr std::size_t kChannels = 2;
// The capture is written a second at a time.
constexpr std::uint64_t kPieceFrames = machine::kAudioRateHz;
// The sources hand over their sound soon after it plays: the sound card a
// chunk (10 ms) later, everything else when it starts. What lies more than
// this far behind the clock is finished and goes to the file.
constexpr std::uint64_t kUnfinishedFrames = machine::kAudioRateHz;
constexpr std::uint64_t kLongestWavFrames =
    kLongestWaveDataBytes / static_cast<std::uint64_t>(kMachineAudioFormat.bytesPerFrame());

Nanoseconds addSaturating(Nanoseconds a, Nanoseconds b) {
    return a > machine::kNever - b ? machine::kNever : a + b;
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : options_(std::move(options)), workingFolder_(std::filesystem::current_path()) {
    privateFolder_ = makePrivateFolder("tessarin-headless");
    if (privateFolder_.empty())
        writeTerminalLine("cannot make a temporary folder; the speaker player's sound is not captured");
    capture_.setVolume(options_.volume);
    takeWaits();
}

HeadlessHost::~HeadlessHost() {
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder_, ignored);
    }
}

void HeadlessHost::attach(machine::HostFront& front) {
    if (!options_.audioOut.empty()) {
        audioFile_ = std::make_unique<WaveFileWriter>(outputPath(options_.audioOut), kMachineAudioFormat);
        if (!audioFile_->isOpen()) throw HostFailure("cannot write the audio capture " + options_.audioOut);
    }
    front_ = &front;
    front_->attachAudio(this);
}

void HeadlessHost::pump(InputDelivery delivery) {
    // While a program runs in front of the shell the clock stands still, so
    // virtual time does not depend on how long the program takes for real.
    noticeEndSignal();
    if (delivery == InputDelivery::Discard) return;
    writeFinishedAudio();
    now_ = addSaturating(now_, kPumpCost);
    runDueActions();
}

void HeadlessHost::waitUntil(Nanoseconds deadline, InputDelivery delivery) {
    noticeEndSignal();
    writeFinishedAudio();
    if (delivery == InputDelivery::Deliver && !scriptEnded_ && nextDue_ <= deadline) {
        now_ = std::max(now_, nextDue_);
        runDueActions();
        return;
    }
    if (deadline == machine::kNever) {
        if (scriptEnded_) {
            // Nothing will ever come: the run is over.
            if (front_) front_->requestQuit();
        } else {
            // A wait for nothing while a program runs: move on to where the
            // script goes on rather than to the end of time.
            now_ = std::max(now_, nextDue_);
        }
        return;
    }
    now_ = std::max(now_, deadline);
}

void HeadlessHost::setTitleNotice(const std::string& notice) {
    titleNotice_ = notice;
    titleChanged();
}

void HeadlessHost::setProgramRunning(const std::string& name) {
    runningProgram_ = name;
    titleChanged();
}

std::string HeadlessHost::title() const { return shellTitle(titleNotice_, runningProgram_); }

void HeadlessHost::titleChanged() {
    if (!options_.verbose) return;
    const std::string now = title();
    if (now == saidTitle_) return;
    saidTitle_ = now;
    writeTerminalLine("the window's title: " + now);
}

void HeadlessHost::noticeEndSignal() {
    if (endSignal() != 0 && front_) front_->requestQuit();
}

// An action due in the past (it fell in a Discard stretch) runs now, late,
// and the waits after it count from then.
void HeadlessHost::runDueActions() {
    const Script& script = options_.script;
    while (!scriptEnded_ && nextDue_ <= now_) {
        if (nextAction_ == script.size()) {
            endScript();
            return;
        }
        nextDue_ = now_;
        if (!keyFindsRoom(script[nextAction_])) return;
        perform(script[nextAction_++]);
        takeWaits();
    }
}

// A key waits until the keyboard buffer has room for it, as a typist who
// sees the screen would, looking again every kKeyRetry; the actions after
// it wait with it. One that has found no room for kLongestKeyWait (nothing
// reads the keyboard) is typed into the full buffer, which drops it.
bool HeadlessHost::keyFindsRoom(const ScriptAction& action) {
    if (action.kind != Kind::Key || front_->keyboardHasRoom()) {
        keyWaitingSince_.reset();
        return true;
    }
    if (!keyWaitingSince_) keyWaitingSince_ = now_;
    if (now_ - *keyWaitingSince_ >= kLongestKeyWait) {
        writeTerminalLine("script line " + std::to_string(action.line) +
                          ": the keyboard buffer stayed full, so the key was lost");
        keyWaitingSince_.reset();
        return true;
    }
    nextDue_ = addSaturating(now_, kKeyRetry);
    return false;
}

// Waits are not actions of their own: each moves the time the next action
// is due.
void HeadlessHost::takeWaits() {
    const Script& script = options_.script;
    while (nextAction_ < script.size() && script[nextAction_].kind == Kind::Wait)
        nextDue_ = addSaturating(nextDue_, script[nextAction_++].delay);
}

void HeadlessHost::perform(const ScriptAction& action) {
    assert(front_ && "the host runs a script only once attached to a machine");
    using machine::MouseButton;
    switch (action.kind) {
        case Kind::Wait: break;
        case Kind::Move: front_->movePointer(action.x, action.y); break;
        case Kind::LeftDown: front_->pressButton(MouseButton::Left); break;
        case Kind::LeftUp: front_->releaseButton(MouseButton::Left); break;
        case Kind::RightDown: front_->pressButton(MouseButton::Right); break;
        case Kind::RightUp: front_->releaseButton(MouseButton::Right); break;
        case Kind::Key: front_->pressKey(action.key); break;
        case Kind::CtrlBreak: front_->pressCtrlBreak(); break;
        case Kind::Screenshot: takeScreenshot(action.file, action.pointer); break;
        case Kind::Quit: endScript(); break;
    }
}

void HeadlessHost::endScript() {
    scriptEnded_ = true;
    if (front_) front_->requestQuit();
}

void HeadlessHost::takeScreenshot(const std::string& file, PointerInScreenshot pointer) {
    assert(front_ && "a screenshot needs the machine");
    const machine::Frame frame = front_->frame();
    RgbImage image = renderScreen(frame);
    if (pointer == PointerInScreenshot::AsShown && frame.pointer.visible) drawPointer(image, frame.pointer);
    if (!writePng(image, outputPath(file))) {
        writeTerminalLine("cannot write the screenshot " + file);
        outputFailed_ = true;
    }
}

void HeadlessHost::play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) {
    if (!audioFile_) return;
    const std::uint64_t first = machine::frameAt(at);
    if (first >= kLongestWavFrames) return;
    const std::uint64_t frames = std::min<std::uint64_t>(stereoFrames.size() / kChannels, kLongestWavFrames - first);
    capture_.mixAt(first, stereoFrames.first(static_cast<std::size_t>(frames) * kChannels));
}

Nanoseconds HeadlessHost::timeLeftForPrograms() const {
    if (scriptEnded_) return 0;
    // A quit next ends the script as its end does: nothing after it runs.
    const Script& script = options_.script;
    const bool nothingLeft = nextAction_ == script.size() || script[nextAction_].kind == Kind::Quit;
    if (!nothingLeft) return machine::kNever;
    return nextDue_ > now_ ? nextDue_ - now_ : 0;
}

std::string HeadlessHost::speakerCaptureFile() {
    if (privateFolder_.empty()) return {};
    return (privateFolder_ / "speaker.wav").string();
}

void HeadlessHost::programEnding(int exitStatus) {
    (void)exitStatus;
    if (ended_) return;
    ended_ = true;
    if (!options_.finalScreenshot.empty() && front_)
        takeScreenshot(options_.finalScreenshot, PointerInScreenshot::Hidden);
    closeAudio();
    // A program that takes the shell's place by exec never runs the destructor.
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder_, ignored);
        privateFolder_.clear();
    }
}

void HeadlessHost::writeFinishedAudio() {
    if (!audioFile_) return;
    const std::uint64_t finished = machine::frameAt(now_);
    // Whole pieces only: this runs at every pump.
    if (finished < capture_.readFrame() + kUnfinishedFrames + kPieceFrames) return;
    writeAudioUpTo(finished - kUnfinishedFrames);
}

void HeadlessHost::writeAudioUpTo(std::uint64_t frame) {
    frame = std::min(frame, kLongestWavFrames);
    while (capture_.readFrame() < frame) {
        const std::uint64_t count = std::min(kPieceFrames, frame - capture_.readFrame());
        audioPiece_.resize(static_cast<std::size_t>(count) * kChannels);
        capture_.read(audioPiece_);
        audioFile_->append(audioPiece_);
    }
}

void HeadlessHost::closeAudio() {
    if (!audioFile_) return;
    const std::uint64_t frames = std::max(machine::frameAt(now_), capture_.endFrame());
    if (frames > kLongestWavFrames)
        writeTerminalLine("the audio capture is cut at the longest a WAV file can hold");
    writeAudioUpTo(frames);
    if (!audioFile_->close()) {
        writeTerminalLine("cannot write the audio capture " + options_.audioOut);
        outputFailed_ = true;
    }
    audioFile_.reset();
}

// Relative names are taken from the folder the program was started in, even
// if something changes the process's folder later.
std::filesystem::path HeadlessHost::outputPath(const std::string& file) const {
    return workingFolder_ / std::filesystem::path(file);
}

}  // namespace host
