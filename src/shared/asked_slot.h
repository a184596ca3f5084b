#pragma once
// The link slot whose host program waits for the user's consent: the
// launcher sets it before it hands over to HostProgramQuestion.
#include <cstdint>

extern std::int16_t AskedSlot;
