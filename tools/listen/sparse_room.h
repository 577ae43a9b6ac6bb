#pragma once

#include <span>
#include <vector>

#include "prng.h"

// A room's answer to a sound, cheaply: the direct sound, a few early
// reflections and a late tail of sparse taps whose level falls 60 dB over
// the room's reverberation time. Drawn from a seed; used to put our clean
// strokes in rooms for training and for the test recordings.
class SparseRoom {
public:
    // A room of reverberation time t60 seconds whose reflections sum to wet (relative to the direct sound's level).
    SparseRoom(Prng& prng, double t60, double wet, double rate);
    // x through the room, out.size() frames of it (x beyond its end is silence).
    void apply(std::span<const float> x, std::span<float> out) const;
    // x through the room, as long as x plus the tail.
    std::vector<float> apply(std::span<const float> x) const;

private:
    struct Tap {
        std::size_t delay;
        float gain;
    };
    std::vector<Tap> taps_;
};
