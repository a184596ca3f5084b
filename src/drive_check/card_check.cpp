// The sound card's check as the shell makes it before every sound: the
// BLASTER value parsed as ReadBlasterSetting does, the DSP reset (only the
// card's own base port answers) and the DMA transfer (only on the card's
// channel does a block ever end).
#include <cmath>

#include "drive_check/checks.h"
#include "platform/dos_services.h"

namespace drive_check {

std::string cardCheckMessage(const std::optional<std::string>& blaster, const machine::SoundBlasterSettings& card) {
    const std::string value = UpperCase(blaster.value_or(""));
    if (value.empty()) return "No BLASTER Environment Variable Set!";
    // The three characters after the first "A" (the first three without one).
    const std::int16_t a = FindText(value, "A");
    const double port = TextToNumber("&H" + value.substr(static_cast<std::size_t>(a), 3));
    if (port == 203) return "No Port Base Address Given!";
    if (port <= 0) return "No BLASTER Environment Variable Set!";
    // Everything after the first "D" (the whole value without one).
    const std::int16_t d = FindText(value, "D");
    const double channelValue = TextToNumber(value.substr(static_cast<std::size_t>(d)));
    if (!(std::fabs(channelValue) < 32767.0)) return "Bad DMA Channel specified!";
    const std::int16_t channel = ToInteger(channelValue);
    if (channel < 0 || channel > 7) return "Bad DMA Channel specified!";
    if (!card.present || port != card.basePort) return "SoundBlaster Card Would Not Reset!";
    if (channel != card.dmaChannel) return "SoundBlaster Card Not Responding!";
    return {};
}

}  // namespace drive_check
