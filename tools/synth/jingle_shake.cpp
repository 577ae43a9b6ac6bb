#include "jingle_shake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "biquad.h"
#include "prng.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLn1000 = 6.907755278982137;

struct JinglePartial {
    double freq;
    double weight;
    double t60;
};

// Adds one exponentially decaying sine starting at sample start.
void addRing(std::vector<double>& out, std::size_t start, double freq, double amp, double t60, double fs)
{
    const double r = std::exp(-kLn1000 / (t60 * fs));
    const double w = 2.0 * kPi * freq / fs;
    // Two-pole resonator recursion: y[n] = 2 r cos(w) y[n-1] - r^2 y[n-2].
    const double c = 2.0 * r * std::cos(w);
    const double r2 = r * r;
    double y1 = amp * std::sin(w) * r;  // value one sample after the start (sine from zero)
    double y2 = 0.0;
    const double floor = amp * 1e-4;
    const std::size_t end = std::min(out.size(), start + static_cast<std::size_t>(t60 * 4.0 / 3.0 * fs));
    double envelope = amp;
    for (std::size_t i = start + 1; i < end && envelope > floor; ++i) {
        out[i] += y1;
        const double y = c * y1 - r2 * y2;
        y2 = y1;
        y1 = y;
        envelope *= r;
    }
}

}  // namespace

std::vector<double> JingleShake::render(const JingleParams& p, double lengthS, std::uint64_t seed, double fs)
{
    const auto n = static_cast<std::size_t>(std::lround(lengthS * fs));
    std::vector<double> out(n, 0.0);
    Prng rng(seed);

    // Each jingle's partials are fixed: spread log-uniformly over the band.
    std::vector<std::vector<JinglePartial>> jingles(static_cast<std::size_t>(p.jingles));
    const double logLo = std::log(p.fLo), logHi = std::log(p.fHi);
    for (auto& jingle : jingles) {
        for (int k = 0; k < p.partials; ++k) {
            const double f = std::exp(rng.range(logLo, logHi));
            // Thin metal rings longest and loudest in its middle band; the top partials are weaker.
            const double weight = rng.range(0.4, 1.0) * std::pow(std::min(1.0, 9000.0 / f), 0.8);
            const double t60 = p.partialT60 * rng.range(0.8, 1.2);
            jingle.push_back({f, weight, t60});
        }
    }

    std::vector<double> shakeStart, shakeStrength;
    for (int k = 0; k < p.shakes; ++k) {
        shakeStart.push_back(0.002 + k * p.shakeGapMs / 1000.0);
        shakeStrength.push_back(p.swell ? 0.5 + 0.5 * std::sin(kPi * (k + 1) / (p.shakes + 1)) : 1.0);
    }

    const double partialNorm = 1.0 / p.partials;
    const auto clickLen = static_cast<std::size_t>(0.0006 * fs);
    std::vector<double> clicks(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / fs;
        double energy = 0;
        for (std::size_t s = 0; s < shakeStart.size(); ++s)
            if (t >= shakeStart[s])
                energy += shakeStrength[s] * std::exp(-(t - shakeStart[s]) / p.systemT);
        if (energy < 1e-4)
            continue;
        if (rng.uniform() >= p.collisionRate * energy / fs)
            continue;

        // One collision: a random jingle rings, a little detuned, with a click.
        const double amp = std::min(energy, 1.5) * rng.range(0.3, 1.0);
        const auto& jingle = jingles[static_cast<std::size_t>(rng.below(p.jingles))];
        for (const auto& part : jingle) {
            const double shift = 1.0 + p.detune * rng.bipolar();
            const double strength = rng.uniform();
            if (strength < 0.3)
                continue;  // this partial is barely excited by this collision
            addRing(out, i, part.freq * shift, amp * part.weight * partialNorm * strength, part.t60, fs);
        }
        for (std::size_t j = 0; j < clickLen && i + j < n; ++j) {
            const double w = std::sin(kPi * static_cast<double>(j) / static_cast<double>(clickLen));
            clicks[i + j] += p.clickAmt * amp * w * rng.bipolar();
        }
        if (p.noiseAmt > 0) {
            const auto noiseLen = static_cast<std::size_t>(p.noiseMs / 1000.0 * 5 * fs);
            const double decay = std::exp(-1.0 / (p.noiseMs / 1000.0 * fs));
            double env = p.noiseAmt * amp;
            for (std::size_t j = 0; j < noiseLen && i + j < n; ++j, env *= decay)
                clicks[i + j] += env * rng.bipolar();
        }
    }

    // The click and the rattle are the bright tick of metal on metal: keep them above the frame's body.
    Biquad clickHp = Biquad::highpass(2500.0, 0.707, fs);
    for (std::size_t i = 0; i < n; ++i)
        out[i] += clickHp.process(clicks[i]);

    // Frame thump: the hand hitting the frame at each shake.
    if (p.thumpF > 0 && p.thumpAmt > 0) {
        for (std::size_t s = 0; s < shakeStart.size(); ++s) {
            const auto start = static_cast<std::size_t>(shakeStart[s] * fs);
            if (start < n)
                addRing(out, start, p.thumpF, p.thumpAmt * shakeStrength[s], p.thumpT60, fs);
        }
    }

    return out;
}
