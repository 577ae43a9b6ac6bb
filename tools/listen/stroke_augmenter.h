#pragma once

#include <span>
#include <vector>

#include "prng.h"

// Turns one of our clean strokes into one that another drum, hand, room or
// microphone might have made: its pitch moved, its decay shortened, its
// tone bent by a few bands of EQ, put in a room, band-limited like a phone
// and its level swung. Every draw comes from the generator it is handed, so
// a seed makes the same set every time.
class StrokeAugmenter {
public:
    // A variant of stroke (48 kHz) drawn from prng.
    static std::vector<float> variant(std::span<const float> stroke, Prng& prng);
    // x band-limited like a phone's microphone (150 Hz to 7 kHz).
    static void phoneBand(std::vector<float>& x, double rate);
};
