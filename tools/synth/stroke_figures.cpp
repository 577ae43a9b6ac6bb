/*
 * Measures a rendered stroke as a set of figures: brightness, pitch fall, decay, loudness,
 * noisiness and leftover hiss. The measure call runs the separate measurements on the same samples
 * and gathers their results. Most of them first find the onset and count their time windows from
 * there, so leading silence does not shift them. Band figures filter the signal through
 * Butterworth chains, while spectral ones go through one shared windowed transform. No measurement
 * depends on another having run before it.
 */
#include "stroke_figures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "audio/fft.h"
#include "biquad.h"
#include "loudness.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRate = StrokeFigures::kRate;

// Quality of section k of an order-n Butterworth filter built from biquads.
double butterworthQ(int k, int order) { return 1.0 / (2.0 * std::cos((2.0 * k + 1.0) * kPi / (2.0 * order))); }

// The order must be even, since each biquad supplies two orders. Order 4 gives sections with Q
// 0.5412 and 1.3066, which together are flat up to the cutoff.
std::vector<Biquad> butterworth(bool high, double hz, int order)
{
    std::vector<Biquad> chain;
    for (int k = 0; k < order / 2; ++k)
        chain.push_back(high ? Biquad::highpass(hz, butterworthQ(k, order), kRate)
                             : Biquad::lowpass(hz, butterworthQ(k, order), kRate));
    return chain;
}

// The chain is taken by reference because its sections carry state from sample to sample. Feed
// samples in order, and build a new chain for each signal or direction.
double through(std::vector<Biquad>& chain, double x)
{
    for (auto& section : chain)
        x = section.process(x);
    return x;
}

// Power spectrum of x[from, to), zero-padded to 2^15 points. hann: a full Hann window;
// otherwise flat with only the last quarter faded (for a slice that starts from rest).
std::vector<double> powerSpectrum(std::span<const float> x, std::size_t from, std::size_t to, bool hann)
{
    constexpr std::size_t kN = 1 << 15;
    // Clamping both ends keeps the length from wrapping below zero when the slice starts past the
    // end of x, and keeps it within the transform size.
    to = std::min({to, x.size(), from + kN});
    from = std::min(from, to);
    const std::size_t len = to - from;
    std::vector<double> a(len);
    for (std::size_t i = 0; i < len; ++i) {
        const double phase = static_cast<double>(i) / static_cast<double>(std::max<std::size_t>(len, 1));
        double w = 1.0;
        if (hann)
            w = 0.5 - 0.5 * std::cos(2.0 * kPi * phase);
        else if (phase > 0.75)
            w = 0.5 + 0.5 * std::cos(kPi * (phase - 0.75) / 0.25);
        a[i] = static_cast<double>(x[from + i]) * w;
    }
    // Built on the first call and reused by later ones.
    static const Fft transform(kN);
    return transform.power(a);
}

// Must use the same size as kN in powerSpectrum, or the bin frequencies will be wrong.
constexpr double kBinHz = kRate / (1 << 15);

std::size_t at(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

}  // namespace

std::vector<double> StrokeFigures::highPassed(std::span<const float> x, double hz, int order)
{
    auto chain = butterworth(true, hz, order);
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = through(chain, x[i]);
    return y;
}

// The onset is the first sample at 1% of the peak, 40 dB below it. Empty or silent input gives 0.
std::size_t StrokeFigures::onset(std::span<const float> x)
{
    float peak = 0;
    for (float v : x)
        peak = std::max(peak, std::abs(v));
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) >= 0.01f * peak)
            return i;
    return 0;
}

double StrokeFigures::highShare15Db(std::span<const float> x)
{
    // The whole signal is filtered before the 15 ms window is cut, so the filter's start-up is not
    // mistaken for high-frequency energy. A quarter of the energy above 2 kHz gives about -6 dB.
    const auto high = highPassed(x, 2000.0, 8);
    const std::size_t from = onset(x), to = std::min(x.size(), from + at(0.015));
    double hi = 0, all = 0;
    for (std::size_t i = from; i < to; ++i) {
        hi += high[i] * high[i];
        all += static_cast<double>(x[i]) * x[i];
    }
    return all > 0 && hi > 0 ? 10.0 * std::log10(hi / all) : -200.0;
}

double StrokeFigures::centroid30Hz(std::span<const float> x)
{
    const std::size_t from = onset(x);
    const auto p = powerSpectrum(x, from, from + at(0.030), false);
    double num = 0, den = 0;
    // Bin 0 is skipped because a constant offset would add to the divisor alone and pull the
    // centroid down.
    for (std::size_t k = 1; k < p.size(); ++k) {
        num += p[k] * static_cast<double>(k) * kBinHz;
        den += p[k];
    }
    return den > 0 ? num / den : 0.0;
}

// Shifts f0 down to 0 Hz, so that what remains is a slow rotation whose speed is the distance from
// f0. With f0 at 100 Hz, a 103 Hz tone turns three times a second and the result is 103.
double StrokeFigures::frequencyNear(std::span<const float> x, double f0, double fromS, double toS)
{
    const std::size_t n = x.size();
    std::vector<double> re(n), im(n);
    const double w = 2.0 * kPi * f0 / kRate;
    for (std::size_t i = 0; i < n; ++i) {
        re[i] = x[i] * std::cos(w * static_cast<double>(i));
        im[i] = -x[i] * std::sin(w * static_cast<double>(i));
    }
    // Zero phase: forward, then backward, so that the pitch track is not delayed.
    for (auto* v : {&re, &im}) {
        // The cutoff of 0.4 f0 removes the mirror image near twice f0 and weakens the neighbouring
        // partials.
        auto forward = butterworth(false, 0.4 * f0, 4);
        for (auto& s : *v)
            s = through(forward, s);
        auto backward = butterworth(false, 0.4 * f0, 4);
        for (std::size_t i = n; i-- > 0;)
            (*v)[i] = through(backward, (*v)[i]);
    }
    const std::size_t start = onset(x);
    const std::size_t from = std::min(n, start + at(fromS)), to = std::min(n, start + at(toS));
    // Summing the small turns between neighbouring samples avoids unwrapping the phase. An empty
    // window adds nothing, so the result is then f0 itself.
    double advance = 0;
    for (std::size_t i = from; i + 1 < to; ++i)
        advance += std::arg(std::complex<double>(re[i + 1], im[i + 1]) * std::conj(std::complex<double>(re[i], im[i])));
    const double steps = static_cast<double>(to > from + 1 ? to - from - 1 : 1);
    return f0 + advance / steps * kRate / (2.0 * kPi);
}

double StrokeFigures::pitchFall(std::span<const float> x, double f0)
{
    if (f0 <= 0)
        return 0.0;
    // Compares the pitch around 250 ms with that around 30 ms after the onset: a fall from 110 to
    // 100 Hz gives about 0.09.
    return 1.0 - frequencyNear(x, f0, 0.235, 0.265) / frequencyNear(x, f0, 0.015, 0.045);
}

double StrokeFigures::highPassLossDb(std::span<const float> x)
{
    // The loss is large when the loudness sits below 200 Hz, and near 0 when little of it does.
    const auto high = highPassed(x, 200.0, 4);
    std::vector<double> whole(x.begin(), x.end());
    return Loudness::maxMomentary(whole) - Loudness::maxMomentary(high);
}

double StrokeFigures::decayTo40dB(std::span<const float> x)
{
    const std::size_t win = at(0.005);
    std::vector<double> env;
    for (std::size_t i = 0; i + win <= x.size(); i += win) {
        double e = 0;
        for (std::size_t j = i; j < i + win; ++j)
            e += static_cast<double>(x[j]) * x[j];
        env.push_back(std::sqrt(e / static_cast<double>(win)));
    }
    if (env.empty())
        return 0.0;
    const double peak = *std::max_element(env.begin(), env.end());
    // Keeps the last window above the threshold, not the first one below it, so a beating tail
    // that dips and returns still counts. If window 59 is the last, the result is 0.3 s, counted
    // from the start of x.
    std::size_t last = 0;
    for (std::size_t k = 0; k < env.size(); ++k)
        if (env[k] >= peak * 0.01)
            last = k;
    return static_cast<double>(last + 1) * 0.005;
}

double StrokeFigures::flatness(std::span<const float> x, double fromS, double toS, double loHz, double hiHz)
{
    const std::size_t start = onset(x);
    const auto p = powerSpectrum(x, start + at(fromS), start + at(toS), true);
    double logSum = 0, sum = 0;
    int count = 0;
    for (std::size_t k = 1; k < p.size(); ++k) {
        const double f = static_cast<double>(k) * kBinHz;
        if (f < loHz || f >= hiHz)
            continue;
        // The tiny offset keeps the logarithm finite for an empty bin.
        logSum += std::log(p[k] + 1e-30);
        sum += p[k];
        ++count;
    }
    // Geometric mean over arithmetic mean: 1 for an even spectrum, near 0 for a few sharp lines.
    // Powers 1 and 4 give 2 / 2.5 = 0.8.
    return count > 0 && sum > 0 ? std::exp(logSum / count) / (sum / count) : 0.0;
}

double StrokeFigures::bandLevelAboveDbfs(std::span<const float> x, double hz, double fromS, double toS)
{
    const auto high = highPassed(x, hz, 8);
    const std::size_t start = onset(x);
    const std::size_t from = std::min(x.size(), start + at(fromS)), to = std::min(x.size(), start + at(toS));
    double e = 0;
    for (std::size_t i = from; i < to; ++i)
        e += high[i] * high[i];
    // The level is relative to an amplitude of 1.0, so an RMS of 0.001 reads -60 dB.
    const double rms = to > from ? std::sqrt(e / static_cast<double>(to - from)) : 0.0;
    return rms > 0 ? 20.0 * std::log10(rms) : -200.0;
}

StrokeFigures::Figures StrokeFigures::measure(std::span<const float> x, double f0)
{
    // Only the pitch fall uses f0; an f0 of zero or less leaves that figure at 0 and the others
    // unaffected.
    Figures f;
    f.highShare15Db = highShare15Db(x);
    f.centroid30Hz = centroid30Hz(x);
    f.pitchFall = pitchFall(x, f0);
    f.highPassLossDb = highPassLossDb(x);
    f.decay40S = decayTo40dB(x);
    f.loudnessLufs = Loudness::maxMomentary(x);
    f.flatness100 = flatness(x, 0.0, 0.100, 200.0, 12000.0);
    f.tailFlatness = flatness(x, 0.100, 0.300, 200.0, 16000.0);
    f.hissDbfs = bandLevelAboveDbfs(x, 5000.0, 0.050, 0.100);
    return f;
}
