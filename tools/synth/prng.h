#pragma once

#include <cstdint>
#include <string_view>

// A small permuted congruential generator (PCG32). The synthesis uses it in
// place of the standard library's distributions so that every build, on
// every platform and library, draws exactly the same numbers from a seed and
// therefore writes exactly the same sound files.
class Prng {
public:
    // Starts the sequence identified by seed.
    explicit Prng(std::uint64_t seed);

    // Next raw 32-bit value.
    std::uint32_t next();

    // Uniform value in [0, 1).
    double uniform();

    // Uniform value in [-1, 1).
    double bipolar();

    // Uniform value in [lo, hi).
    double range(double lo, double hi);

    // Uniform integer in [0, n); n must be positive.
    int below(int n);

    // A stable 64-bit seed derived from a text (FNV-1a), for seeding by name.
    static std::uint64_t seedFromName(std::string_view name);

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};
