/*
 * Models a room as a list of taps, each a delay in frames and a gain, and applies it by adding one
 * scaled, shifted copy of the input per tap. The constructor draws the taps from the caller's
 * generator and so moves its sequence on.
 */
#include "sparse_room.h"

#include <algorithm>
#include <cmath>

SparseRoom::SparseRoom(Prng& prng, double t60, double wet, double rate)
{
    taps_.push_back({0, 1.0f});
    const double length = std::min(t60, 1.2);
    const int count = 600;
    std::vector<Tap> tail;
    double energy = 0;
    for (int i = 0; i < count; ++i) {
        // Early reflections in the first 25 ms, then the tail evenly in time.
        const double t = i < 8 ? prng.range(0.003, 0.025) : prng.range(0.01, length);
        // At t equal to t60 the exponent is -3, a gain of 0.001 or 60 dB down.
        const double level = std::pow(10.0, -3.0 * t / t60) * (i < 8 ? 2.5 : 1.0);
        const double g = level * (prng.uniform() < 0.5 ? -1.0 : 1.0);
        tail.push_back({static_cast<std::size_t>(t * rate), static_cast<float>(g)});
        energy += g * g;
    }
    // Makes the root of the summed squares of the reflection gains equal wet, leaving the direct
    // tap at 1.
    const double scale = wet / std::sqrt(energy);
    for (auto& tap : tail)
        taps_.push_back({tap.delay, static_cast<float>(tap.gain * scale)});
}

void SparseRoom::apply(std::span<const float> x, std::span<float> out) const
{
    // Output is cleared before x is read, so the two must not overlap.
    std::fill(out.begin(), out.end(), 0.0f);
    for (const auto& tap : taps_) {
        if (tap.delay >= out.size())
            continue;
        const std::size_t n = std::min(x.size(), out.size() - tap.delay);
        for (std::size_t i = 0; i < n; ++i)
            out[i + tap.delay] += tap.gain * x[i];
    }
}

std::vector<float> SparseRoom::apply(std::span<const float> x) const
{
    std::size_t longest = 0;
    for (const auto& tap : taps_)
        longest = std::max(longest, tap.delay);
    std::vector<float> out(x.size() + longest + 1);
    apply(x, out);
    return out;
}
