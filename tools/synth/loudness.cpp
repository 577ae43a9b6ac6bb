#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One direct-form section with coefficients given for 48 kHz (a0 = 1).
struct Section {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

constexpr std::size_t kWindow = 19200;  // 400 ms at 48 kHz
constexpr std::size_t kStep = 480;      // 10 ms

template <typename T>
double maxMomentaryOf(std::span<const T> x)
{
    // The K-weighting's two stages: a +4 dB shelf above about 1.5 kHz, then a low-cut near 38 Hz.
    Section shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    Section lowCut{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    std::vector<double> sq(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double y = lowCut.process(shelf.process(static_cast<double>(x[i])));
        sq[i] = y * y;
    }
    // Prefix sums give every window's energy; windows past the end see silence.
    std::vector<double> prefix(sq.size() + 1, 0.0);
    for (std::size_t i = 0; i < sq.size(); ++i)
        prefix[i + 1] = prefix[i] + sq[i];
    double best = 0;
    for (std::size_t start = 0; start < std::max<std::size_t>(sq.size(), 1); start += kStep) {
        const std::size_t end = std::min(sq.size(), start + kWindow);
        best = std::max(best, (prefix[end] - prefix[start]) / static_cast<double>(kWindow));
    }
    return best > 0 ? -0.691 + 10.0 * std::log10(best) : -200.0;
}

}  // namespace

double Loudness::maxMomentary(std::span<const double> x) { return maxMomentaryOf(x); }

double Loudness::maxMomentary(std::span<const float> x) { return maxMomentaryOf(x); }
