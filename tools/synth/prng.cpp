/*
 * Steps a 64-bit linear state and scrambles the old state into 32 output bits, from which the
 * other draws are scaled.
 */
#include "prng.h"

// The low bit is set because the generator needs an odd increment for its full period.
Prng::Prng(std::uint64_t seed) : inc_((seed << 1u) | 1u)
{
    next();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    next();
}

std::uint32_t Prng::next()
{
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask avoids an undefined shift by 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Prng::uniform() { return static_cast<double>(next() >> 8) * (1.0 / 16777216.0); }

double Prng::bipolar() { return 2.0 * uniform() - 1.0; }

double Prng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

int Prng::below(int n)
{
    return static_cast<int>(static_cast<std::uint64_t>(next()) * static_cast<std::uint64_t>(n) >> 32u);
}

std::uint64_t Prng::seedFromName(std::string_view name)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}
