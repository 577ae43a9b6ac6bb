#include "audio/listen/stroke_features.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "audio/fft.h"

namespace {

constexpr double kSegmentSeconds = 0.020;
// The rise is measured against the sound from 60 to 10 ms before the onset (the placing may be a few ms late).
constexpr double kLeadSeconds = 0.060, kLeadGapSeconds = 0.010;
constexpr std::array<double, 9> kBandEdges{0, 100, 200, 400, 800, 1600, 3200, 6400, 12000};
// The noise estimate is taken off at twice its tracked level: the floor follows the quiet side of the noise.
constexpr double kNoiseOver = 2.0;
constexpr double kTiny = 1e-12;

std::size_t transformSize(double rate)
{
    std::size_t n = 2;
    while (static_cast<double>(n) < rate * 0.085)
        n <<= 1;
    return n;
}

}  // namespace

std::size_t StrokeFeatures::segmentFrames(double rate)
{
    return static_cast<std::size_t>(std::lround(rate * kSegmentSeconds));
}

std::size_t StrokeFeatures::leadFrames(double rate)
{
    return static_cast<std::size_t>(std::lround(rate * kLeadSeconds));
}

StrokeFeatures::Values StrokeFeatures::compute(std::span<const float> segment, std::span<const float> lead, double rate,
    const Density& noise)
{
    const std::size_t len = segment.size(), n = transformSize(rate);
    // A window flat over the stroke's start, tapered over its last tenth, so that the attack counts in full.
    std::vector<std::complex<double>> a(n);
    double windowEnergy = 0;
    const std::size_t taper = std::max<std::size_t>(1, len / 10);
    for (std::size_t i = 0; i < len && i < n; ++i) {
        double w = 1.0;
        if (i + taper >= len)
            w = 0.5 + 0.5 * std::cos(std::numbers::pi * static_cast<double>(i + taper - len + 1) /
                                     static_cast<double>(taper));
        a[i] = {w * segment[i], 0.0};
        windowEnergy += w * w;
    }
    Fft(n).forward(a);
    const std::size_t bins = n / 2;
    const double binHz = rate / static_cast<double>(n);
    std::vector<double> p(bins);
    for (std::size_t k = 0; k < bins; ++k) {
        double v = std::norm(a[k]);
        if (noise)
            v = std::max(v - kNoiseOver * noise(static_cast<double>(k) * binHz) * windowEnergy, 0.02 * v);
        p[k] = v;
    }

    Values f{};
    double total = kTiny, centroid = 0;
    std::array<double, 8> band{};
    for (std::size_t k = 1; k < bins; ++k) {
        const double hz = static_cast<double>(k) * binHz;
        if (hz >= kBandEdges.back())
            break;
        const auto b = static_cast<std::size_t>(
            std::upper_bound(kBandEdges.begin(), kBandEdges.end(), hz) - kBandEdges.begin() - 1);
        band[b] += p[k];
        total += p[k];
        centroid += hz * p[k];
    }
    for (std::size_t b = 0; b < band.size(); ++b)
        f[b] = std::log10(band[b] / total + 1e-6);
    f[8] = std::log10(std::max(centroid / total, 20.0));

    // Decay: the second half's energy against the first's.
    double first = kTiny, second = kTiny;
    for (std::size_t i = 0; i < len; ++i)
        (i < len / 2 ? first : second) += static_cast<double>(segment[i]) * segment[i];
    f[9] = std::log10(second / first);

    // The lowest strong partial, 40-500 Hz, placed between bins, and how far it stands over its band.
    const auto lo = static_cast<std::size_t>(std::ceil(40.0 / binHz));
    const auto hi = std::min(bins - 2, static_cast<std::size_t>(500.0 / binHz));
    std::size_t peak = lo;
    double sum = kTiny;
    for (std::size_t k = lo; k <= hi; ++k) {
        sum += p[k];
        if (p[k] > p[peak])
            peak = k;
    }
    double offset = 0;
    if (peak > 0 && peak + 1 < bins) {
        const double l = std::log(p[peak - 1] + kTiny), c = std::log(p[peak] + kTiny),
                     r = std::log(p[peak + 1] + kTiny);
        const double d = l - 2 * c + r;
        if (d < 0)
            offset = std::clamp(0.5 * (l - r) / d, -0.5, 0.5);
    }
    f[10] = std::log10((static_cast<double>(peak) + offset) * binHz);
    f[11] = std::log10(p[peak] * static_cast<double>(hi - lo + 1) / sum);

    // Flatness of 1-10 kHz: jingles are noise-like there, slaps less so.
    double logSum = 0, linSum = kTiny;
    std::size_t count = 0;
    for (std::size_t k = static_cast<std::size_t>(1000.0 / binHz); k < bins && static_cast<double>(k) * binHz < 10000.0;
         ++k) {
        logSum += std::log(p[k] + kTiny);
        linSum += p[k];
        ++count;
    }
    f[12] = count > 0
                ? (logSum / static_cast<double>(count) - std::log(linSum / static_cast<double>(count))) / std::log(10.0)
                : 0.0;

    // The rise over the sound before: of the level, and of the first difference (the attack's high end).
    const std::size_t gap = static_cast<std::size_t>(std::lround(rate * kLeadGapSeconds));
    const std::size_t leadLen = lead.size() > gap ? lead.size() - gap : 0;
    double after = kTiny, afterDiff = kTiny, before = kTiny, beforeDiff = kTiny;
    for (std::size_t i = 1; i < len; ++i) {
        after += static_cast<double>(segment[i]) * segment[i];
        const double d = static_cast<double>(segment[i]) - segment[i - 1];
        afterDiff += d * d;
    }
    for (std::size_t i = 1; i < leadLen; ++i) {
        before += static_cast<double>(lead[i]) * lead[i];
        const double d = static_cast<double>(lead[i]) - lead[i - 1];
        beforeDiff += d * d;
    }
    const double scale = leadLen > 1 && len > 1 ? static_cast<double>(leadLen - 1) / static_cast<double>(len - 1) : 1.0;
    // Silence before counts as a rise of 60 dB at most.
    f[13] = std::min(std::log10(scale * after / before), 6.0);
    f[14] = std::min(std::log10(scale * afterDiff / beforeDiff), 6.0);
    return f;
}

const char* StrokeFeatures::name(int i)
{
    static const char* const names[kCount] = {"band<100", "band100", "band200", "band400", "band800", "band1k6",
        "band3k2", "band6k4", "centroid", "decay", "lowPeak", "lowSharp", "flatness", "rise", "riseHigh"};
    return i >= 0 && i < kCount ? names[i] : "?";
}
