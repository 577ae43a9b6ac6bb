#pragma once

#include <cstdint>

#include "prng.h"

// Pink noise (power falling 3 dB an octave) from a seed: white noise from
// our own generator through a fixed set of first-order sections, so that
// every build draws the same samples. Its level is about 0.1 RMS.
class PinkNoise {
public:
    // The sequence identified by seed.
    explicit PinkNoise(std::uint64_t seed) : prng_(seed) {}
    // The next sample.
    double next();

private:
    Prng prng_;
    double b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0;
};
