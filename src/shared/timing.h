#pragma once
// Waits and elapsed times on SecondsSinceMidnight, the clock every wait of
// the shell is measured on. The clock starts again from 0 at midnight.

// Seconds in a day: SecondsSinceMidnight never reaches this value.
constexpr float kSecondsPerDay = 86400.0f;

// Seconds from `start` to `now`, both values of SecondsSinceMidnight; a
// `now` below `start` lies after midnight.
float ElapsedSeconds(float start, float now);

// Seconds since `start` (a value of SecondsSinceMidnight); keeps growing
// past midnight.
float SecondsSince(float start);

// Busy wait until `seconds` have passed on SecondsSinceMidnight; safe
// across midnight.
void Delay(float seconds);
