/*
 * Stores the slot number that screens share.
 */
#include "shared/asked_slot.h"

// 0 matches no link, since slots start at 1.
std::int16_t AskedSlot = 0;
