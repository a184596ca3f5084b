#pragma once
// The identifiers the desktop's buttons record in PressedButtonId, the
// mapping between link slots and their buttons, and where the slots stand.
#include <cstdint>

// The start menu entries, and the Start button below them.
constexpr std::int16_t kQuitButtonId = 1;
constexpr std::int16_t kTuneButtonId = 3;  // "Bla bla bla"
constexpr std::int16_t kSoundSettingsButtonId = 7;
constexpr std::int16_t kStartButtonId = 50;
// The clock records its id only when drawn while the left button is down;
// nothing acts on it.
constexpr std::int16_t kClockButtonId = -18;

// Slots 1-9 have the ids 8-16, slots 10-40 the ids 18-48; 17 is no slot's.
constexpr std::int16_t LinkButtonId(std::int16_t slot) {
    return static_cast<std::int16_t>(slot <= 9 ? slot + 7 : slot + 8);
}
constexpr bool IsLinkButtonId(std::int16_t id) { return (id >= 8 && id <= 16) || (id >= 18 && id <= 48); }
// The slot of a link button's id (IsLinkButtonId).
constexpr std::int16_t SlotOfLinkButtonId(std::int16_t id) {
    return static_cast<std::int16_t>(id <= 16 ? id - 7 : id - 8);
}

// Where slot N's button stands: ten slots a column, 160 pixels apart; 25
// pixels a row from y 25. The face is 140 x 20.
constexpr std::int16_t kSlotWidth = 140;
constexpr std::int16_t kSlotHeight = 20;
constexpr std::int16_t SlotLeft(std::int16_t slot) { return static_cast<std::int16_t>(1 + 160 * ((slot - 1) / 10)); }
constexpr std::int16_t SlotTop(std::int16_t slot) { return static_cast<std::int16_t>(25 * ((slot - 1) % 10 + 1)); }
// The slot whose face holds (x, y) strictly inside its edges, as a button
// takes a press; 0 for none.
constexpr std::int16_t SlotAt(std::int16_t x, std::int16_t y) {
    for (std::int16_t slot = 1; slot <= 40; ++slot) {
        const std::int16_t left = SlotLeft(slot), top = SlotTop(slot);
        if (left < x && x < left + kSlotWidth && top < y && y < top + kSlotHeight) return slot;
    }
    return 0;
}
