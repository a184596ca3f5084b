#pragma once
// Time measured on SecondsSinceMidnight, as the card's waits measure it.

// Seconds since `start` (a value of SecondsSinceMidnight); keeps growing
// past midnight, when the clock starts again from 0.
float SecondsSince(float start);
