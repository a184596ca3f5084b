#include "sound/card_driver.h"

#include <cmath>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/timing.h"
#include "sound/dsp_ports.h"

std::int16_t SbPortBase = 0;
std::int16_t SbDmaChannel = 0;

namespace {

constexpr std::uint8_t kResetAnswer = 0xAA;
constexpr float kResetHoldSeconds = 0.01f;
constexpr float kResetAnswerSeconds = 1.0f;
// The DSP takes no byte while it plays a high-speed block: the longest the
// shell sends, 7053 bytes at the slowest rate, plays 1.8 s.
constexpr float kDspBusySeconds = 1.81f;

constexpr std::int16_t kNoVariable = 0;
constexpr std::int16_t kNoPortBase = -1;
constexpr std::int16_t kBadDmaChannel = -2;
// A port value read as 0xCB stands for no usable port base.
constexpr std::int16_t kUnusablePort = 203;

}  // namespace

std::int16_t ReadBlasterSetting() {
    const std::string value = UpperCase(ReadEnvironment("BLASTER"));
    if (value.empty()) return kNoVariable;

    // The three characters after the first "A" (the first three without one).
    const std::int16_t a = FindText(value, "A");
    std::int16_t result = ToInteger(TextToNumber("&H" + value.substr(static_cast<std::size_t>(a), 3)));
    if (result == kUnusablePort) result = kNoPortBase;

    if (result > 0) {
        // Everything after the first "D" (the whole value without one).
        const std::int16_t d = FindText(value, "D");
        const double channel = TextToNumber(value.substr(static_cast<std::size_t>(d)));
        // A number too large for 16 bits is a bad channel, not an overflow.
        const bool fits = std::fabs(channel) < 32767.0;
        if (fits) SbDmaChannel = ToInteger(channel);
        if (!fits || SbDmaChannel < 0 || SbDmaChannel > 7) result = kBadDmaChannel;
    }
    return result;
}

bool ResetDsp() {
    PortWrite(CardPort(kDspResetPort), 1);
    Delay(kResetHoldSeconds);
    PortWrite(CardPort(kDspResetPort), 0);

    const float start = SecondsSinceMidnight();
    bool timedOut = false;
    std::uint8_t status = 0;
    do {
        if (SecondsSince(start) > kResetAnswerSeconds) timedOut = true;
        status = PortRead(CardPort(kDspReadStatusPort));
    } while (!(status & kDspStatusBit) && !timedOut);
    if (timedOut) return false;
    return PortRead(CardPort(kDspReadDataPort)) == kResetAnswer;
}

void WriteDsp(std::int16_t value) {
    const float start = SecondsSinceMidnight();
    while (PortRead(CardPort(kDspWritePort)) & kDspStatusBit) {
        if (SecondsSince(start) > kDspBusySeconds + kCardMarginSeconds)
            EndWithCardMessage("SoundBlaster Card Not Responding!");
    }
    PortWrite(CardPort(kDspWritePort), static_cast<std::uint8_t>(value & 0xFF));
}

void CheckSoundBlaster() {
    SbPortBase = ReadBlasterSetting();
    switch (SbPortBase) {
        case kBadDmaChannel:
            EndWithCardMessage("Bad DMA Channel specified!");
        case kNoPortBase:
            EndWithCardMessage("No Port Base Address Given!");
        case kNoVariable:
            EndWithCardMessage("No BLASTER Environment Variable Set!");
        default:
            if (!ResetDsp()) EndWithCardMessage("SoundBlaster Card Would Not Reset!");
    }
}

void EndWithCardMessage(const std::string& message) {
    PrintText(message, LineEnd::Yes);
    EndProgramAfterFailure(message);
}
