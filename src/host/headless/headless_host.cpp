#include "host/headless/headless_host.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>

#include "host/common/png_writer.h"
#include "host/common/screen_render.h"

namespace host {

namespace {

using Kind = ScriptAction::Kind;

// One pump is the cost of one operation of the shell.
constexpr Nanoseconds kPumpCost = 1000;
constexpr std::uint64_t kBlockFrames = machine::kAudioRateHz;
constexpr int kChannels = 2;
constexpr std::uint32_t kWavHeaderBytes = 44;
constexpr std::uint32_t kBytesPerFrame = kChannels * sizeof(std::int16_t);
// The RIFF size fields are 32 bits.
constexpr std::uint64_t kLongestWavFrames =
    (std::numeric_limits<std::uint32_t>::max() - kWavHeaderBytes) / kBytesPerFrame;

Nanoseconds addSaturating(Nanoseconds a, Nanoseconds b) {
    return a > machine::kNever - b ? machine::kNever : a + b;
}

// The first sample frame at or after machine time `t`, without overflowing
// for long runs.
std::uint64_t frameAt(Nanoseconds t) {
    constexpr Nanoseconds kSecond = machine::kNanosecondsPerSecond;
    return t / kSecond * machine::kAudioRateHz + (t % kSecond) * machine::kAudioRateHz / kSecond;
}

void putLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<char> wavHeader(std::uint64_t frames) {
    std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * kBytesPerFrame);
    std::vector<char> header;
    auto putText = [&](const char* text) { header.insert(header.end(), text, text + 4); };
    putText("RIFF");
    putLittleEndian(header, kWavHeaderBytes - 8 + dataBytes, 4);
    putText("WAVE");
    putText("fmt ");
    putLittleEndian(header, 16, 4);
    putLittleEndian(header, 1, 2);  // integer PCM
    putLittleEndian(header, kChannels, 2);
    putLittleEndian(header, machine::kAudioRateHz, 4);
    putLittleEndian(header, machine::kAudioRateHz * kBytesPerFrame, 4);
    putLittleEndian(header, kBytesPerFrame, 2);
    putLittleEndian(header, 16, 2);
    putText("data");
    putLittleEndian(header, dataBytes, 4);
    return header;
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : options_(std::move(options)), workingFolder_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-headless-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        privateFolder_ = pattern;
    else
        std::cerr << "tessarin: cannot make a temporary folder; the speaker player's sound is not captured\n";
    takeWaits();
}

HeadlessHost::~HeadlessHost() {
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder_, ignored);
    }
}

void HeadlessHost::attach(machine::Machine& machine) { machine_ = &machine; }

void HeadlessHost::pump(InputDelivery delivery) {
    // While a program runs in front of the shell the clock stands still, so
    // virtual time does not depend on how long the program takes for real.
    if (delivery == InputDelivery::Discard) return;
    now_ = addSaturating(now_, kPumpCost);
    runDueActions();
}

void HeadlessHost::waitUntil(Nanoseconds deadline, InputDelivery delivery) {
    if (delivery == InputDelivery::Deliver && !scriptEnded_ && nextDue_ <= deadline) {
        now_ = std::max(now_, nextDue_);
        runDueActions();
        return;
    }
    if (deadline == machine::kNever) {
        if (scriptEnded_) {
            // Nothing will ever come: the run is over.
            if (machine_) machine_->quitRequested = true;
        } else {
            // A wait for nothing while a program runs: move on to where the
            // script goes on rather than to the end of time.
            now_ = std::max(now_, nextDue_);
        }
        return;
    }
    now_ = std::max(now_, deadline);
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
        perform(script[nextAction_++]);
        takeWaits();
    }
}

// Waits are not actions of their own: each moves the time the next action
// is due.
void HeadlessHost::takeWaits() {
    const Script& script = options_.script;
    while (nextAction_ < script.size() && script[nextAction_].kind == Kind::Wait)
        nextDue_ = addSaturating(nextDue_, script[nextAction_++].delay);
}

void HeadlessHost::perform(const ScriptAction& action) {
    assert(machine_ && "the host runs a script only once attached to a machine");
    machine::MouseDriver& mouse = machine_->mouse;
    switch (action.kind) {
        case Kind::Wait: break;
        case Kind::Move: mouse.movePointer(action.x, action.y); break;
        case Kind::LeftDown: mouse.setButtons(mouse.buttons() | 1); break;
        case Kind::LeftUp: mouse.setButtons(mouse.buttons() & ~1); break;
        case Kind::RightDown: mouse.setButtons(mouse.buttons() | 2); break;
        case Kind::RightUp: mouse.setButtons(mouse.buttons() & ~2); break;
        case Kind::Key: machine_->keyboard.press(action.key); break;
        case Kind::CtrlBreak: machine_->keyboard.pressCtrlBreak(); break;
        case Kind::Screenshot: takeScreenshot(action.file, action.pointer); break;
        case Kind::Quit: endScript(); break;
    }
}

void HeadlessHost::endScript() {
    scriptEnded_ = true;
    if (machine_) machine_->quitRequested = true;
}

void HeadlessHost::takeScreenshot(const std::string& file, PointerInScreenshot pointer) {
    assert(machine_ && "a screenshot needs the machine");
    RgbImage image = renderScreen(machine_->vga);
    if (pointer == PointerInScreenshot::AsShown && machine_->mouse.pointerVisible())
        drawPointer(image, machine_->mouse.x(), machine_->mouse.y());
    if (!writePng(image, outputPath(file))) {
        std::cerr << "tessarin: cannot write the screenshot " << file << "\n";
        outputFailed_ = true;
    }
}

void HeadlessHost::play(Nanoseconds at, std::span<const std::int16_t> stereoFrames) {
    if (options_.audioOut.empty()) return;
    std::uint64_t frame = frameAt(at);
    std::size_t frames = stereoFrames.size() / kChannels;
    for (std::size_t i = 0; i < frames; ++i, ++frame) {
        if (frame >= kLongestWavFrames) break;
        std::vector<std::int16_t>& block = audioBlocks_[frame / kBlockFrames];
        if (block.empty()) block.assign(kBlockFrames * kChannels, 0);
        for (int channel = 0; channel < kChannels; ++channel) {
            std::int16_t& sample = block[(frame % kBlockFrames) * kChannels + channel];
            int mixed = sample + stereoFrames[i * kChannels + channel];
            sample = static_cast<std::int16_t>(std::clamp(mixed, -32768, 32767));
        }
        audioEndFrame_ = std::max(audioEndFrame_, frame + 1);
    }
}

std::string HeadlessHost::speakerCaptureFile() {
    if (privateFolder_.empty()) return {};
    return (privateFolder_ / "speaker.wav").string();
}

void HeadlessHost::programEnding(int exitStatus) {
    (void)exitStatus;
    if (ended_) return;
    ended_ = true;
    if (!options_.finalScreenshot.empty() && machine_)
        takeScreenshot(options_.finalScreenshot, PointerInScreenshot::Hidden);
    if (!options_.audioOut.empty()) writeAudio();
    // A program that takes the shell's place by exec never runs the destructor.
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder_, ignored);
        privateFolder_.clear();
    }
}

void HeadlessHost::writeAudio() {
    std::uint64_t frames = std::max(frameAt(now_), audioEndFrame_);
    if (frames > kLongestWavFrames) {
        std::cerr << "tessarin: the audio capture is cut at the longest a WAV file can hold\n";
        frames = kLongestWavFrames;
    }
    std::ofstream out(outputPath(options_.audioOut), std::ios::binary | std::ios::trunc);
    std::vector<char> header = wavHeader(frames);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));

    const std::vector<std::int16_t> silence(kBlockFrames * kChannels, 0);
    std::vector<char> bytes;
    for (std::uint64_t first = 0; first < frames && out; first += kBlockFrames) {
        auto found = audioBlocks_.find(first / kBlockFrames);
        const std::vector<std::int16_t>& block = found != audioBlocks_.end() ? found->second : silence;
        std::size_t samples = static_cast<std::size_t>(std::min(kBlockFrames, frames - first)) * kChannels;
        bytes.clear();
        for (std::size_t i = 0; i < samples; ++i) {
            auto sample = static_cast<std::uint16_t>(block[i]);
            bytes.push_back(static_cast<char>(sample & 0xFF));
            bytes.push_back(static_cast<char>(sample >> 8));
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    out.close();
    if (out.fail()) {
        std::cerr << "tessarin: cannot write the audio capture " << options_.audioOut << "\n";
        outputFailed_ = true;
    }
}

// Relative names are taken from the folder the program was started in, even
// if something changes the process's folder later.
std::filesystem::path HeadlessHost::outputPath(const std::string& file) const {
    return workingFolder_ / std::filesystem::path(file);
}

}  // namespace host
