/*
 * Makes a randomly altered copy of a stroke by passing one buffer through resampling, decay, EQ,
 * phone band, room and level in turn. Skipped steps draw no settings, so adding or reordering
 * draws changes everything that follows for the same seed.
 */
#include "stroke_augmenter.h"

#include <algorithm>
#include <cmath>

#include "biquad.h"
#include "sparse_room.h"

namespace {
constexpr double kRate = 48000.0;
}

void StrokeAugmenter::phoneBand(std::vector<float>& x, double rate)
{
    Biquad filters[] = {Biquad::highpass(150.0, 0.707, rate), Biquad::highpass(150.0, 0.707, rate),
        Biquad::lowpass(7000.0, 0.707, rate), Biquad::lowpass(7000.0, 0.707, rate)};
    for (auto& v : x) {
        double y = v;
        for (auto& f : filters)
            y = f.process(y);
        v = static_cast<float>(y);
    }
}

std::vector<float> StrokeAugmenter::variant(std::span<const float> stroke, Prng& prng)
{
    // Pitch: read the stroke faster or slower.
    const double speed = prng.range(0.85, 1.18);
    // Speed 1.18 turns 4800 frames into 4067, shorter and higher in pitch.
    std::vector<float> x(static_cast<std::size_t>(static_cast<double>(stroke.size()) / speed));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double at = static_cast<double>(i) * speed;
        const auto k = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(k);
        // Clamping both indices holds the last sample when interpolation reaches past the end.
        const double a = stroke[std::min(k, stroke.size() - 1)], b = stroke[std::min(k + 1, stroke.size() - 1)];
        x[i] = static_cast<float>(a + f * (b - a));
    }
    // Decay: a damped head rings shorter.
    if (prng.uniform() < 0.5) {
        // tau is the time in seconds to fall to about 37%: at 0.05 that takes 2400 frames.
        const double tau = prng.range(0.05, 0.6);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] *= static_cast<float>(std::exp(-static_cast<double>(i) / kRate / tau));
    }
    // EQ: two peaks or dips anywhere from 80 Hz to 10 kHz.
    for (int band = 0; band < 2; ++band) {
        // Spreads the centre evenly over pitch rather than hertz; a draw of 0.5 gives about 894
        // Hz.
        const double hz = 80.0 * std::pow(125.0, prng.uniform());
        const double gain = std::pow(10.0, prng.range(-9.0, 9.0) / 20.0);
        Biquad bp = Biquad::bandpass(hz, prng.range(0.7, 2.5), kRate);
        for (auto& v : x)
            v = static_cast<float>(v + (gain - 1.0) * bp.process(v));
    }
    if (prng.uniform() < 0.25)
        phoneBand(x, kRate);
    if (prng.uniform() < 0.5) {
        const SparseRoom room(prng, prng.range(0.2, 0.9), prng.range(0.2, 0.8), kRate);
        // Same length as x, so the room's tail is cut off at the stroke's end.
        std::vector<float> out(x.size());
        room.apply(x, out);
        x.swap(out);
    }
    // Level: from full to 24 dB down.
    float peak = 1e-9f;
    for (float v : x)
        peak = std::max(peak, std::abs(v));
    // Runs last because earlier steps change the peak, which ends between about 0.03 and 0.5. The
    // tiny starting peak avoids dividing by zero on silence.
    const auto gain = static_cast<float>(0.5 * std::pow(10.0, prng.range(-24.0, 0.0) / 20.0) / peak);
    for (auto& v : x)
        v *= gain;
    return x;
}
