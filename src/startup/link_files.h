#pragma once
#include <cstdint>

// The number of the link file being read; reset by the start-up sequence.
extern std::int16_t LinkCounter;

// Reads desktop\1.lnk to 40.lnk into LinkTable, one progress step each.
void LoadLinks();
