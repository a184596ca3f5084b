#pragma once
// The Sound Blaster card as the shell finds and drives it: the BLASTER
// setting, the DSP reset, bytes to the DSP, and the check that every
// playback starts with. The card is reached through I/O ports only.
#include <cstdint>
#include <string>

// The card's base port from the last ReadBlasterSetting; 0, -1 or -2 when
// that found none (and then the shell has ended).
extern std::int16_t SbPortBase;
// The card's DMA channel, 0 to 7; set only when a port base was found.
extern std::int16_t SbDmaChannel;

// Parses BLASTER: the port base after "A" in hexadecimal (>0), 0 when the
// variable is unset or gives none, -1 for the port value 0xCB, -2 when the
// channel after "D" is outside 0 to 7. Sets SbDmaChannel on the way.
std::int16_t ReadBlasterSetting();
// Resets the DSP; true when it answered 0xAA within the time limit.
bool ResetDsp();
// Waits until the DSP can take a byte, then writes the low 8 bits of
// `value`. A DSP that stays busy ends the shell with "SoundBlaster Card
// Not Responding!".
void WriteDsp(std::int16_t value);
// The configuration check: returns with SbPortBase and SbDmaChannel valid
// and the DSP freshly reset, or ends the shell with one of its messages.
void CheckSoundBlaster();
// Prints the message as one line at the text cursor and ends the shell
// with the message on standard error and exit status 1.
[[noreturn]] void EndWithCardMessage(const std::string& message);

// Time after which a card that does not answer is given up on, over and
// above the playing time of the block it may be busy with.
constexpr float kCardMarginSeconds = 1.0f;
