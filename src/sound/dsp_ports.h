#pragma once
// The Sound Blaster card's I/O ports, as offsets from its base port
// SbPortBase, and the one status bit the shell reads.
#include <cstdint>

#include "sound/card_driver.h"

constexpr std::int16_t kMixerIndexPort = 0x4;
constexpr std::int16_t kMixerDataPort = 0x5;
constexpr std::int16_t kDspResetPort = 0x6;
constexpr std::int16_t kDspReadDataPort = 0xA;
// Written: a command or data byte. Read: the write status.
constexpr std::int16_t kDspWritePort = 0xC;
// Read: a byte waits at the read data port; also acknowledges the DSP's
// interrupt.
constexpr std::int16_t kDspReadStatusPort = 0xE;

// Bit 7 of the read status: a byte waits. Of the write status: busy.
constexpr std::uint8_t kDspStatusBit = 0x80;

// The port at `offset` from the card's base.
inline std::uint16_t CardPort(std::int16_t offset) { return static_cast<std::uint16_t>(SbPortBase + offset); }
