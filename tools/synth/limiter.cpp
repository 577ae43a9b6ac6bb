#include "limiter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

void Limiter::apply(std::vector<double>& left, std::vector<double>& right, const Settings& s, double fs)
{
    const std::size_t n = std::min(left.size(), right.size());
    if (n == 0)
        return;

    double energy = 0;
    for (std::size_t i = 0; i < n; ++i)
        energy += left[i] * left[i] + right[i] * right[i];
    const double rms = std::sqrt(energy / (2.0 * static_cast<double>(n)));
    const double gain = rms > 0 ? s.targetRms / rms : 1.0;

    // Gain each frame needs to stay under the ceiling.
    std::vector<double> need(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double peak = gain * std::max(std::abs(left[i]), std::abs(right[i]));
        need[i] = peak > s.ceiling ? s.ceiling / peak : 1.0;
    }

    // Forward-looking minimum over the look-ahead, then slow release, then a
    // moving average over the look-ahead: the average of values that are all
    // at most need[i] stays at most need[i], so the ceiling holds.
    const auto look = std::max<std::size_t>(1, static_cast<std::size_t>(s.lookaheadMs / 1000.0 * fs));
    std::vector<double> held(n);
    std::deque<std::size_t> window;
    for (std::size_t j = 0; j < n + look; ++j) {
        if (j < n) {
            while (!window.empty() && need[window.back()] >= need[j])
                window.pop_back();
            window.push_back(j);
        }
        if (j >= look) {
            const std::size_t i = j - look;
            while (window.front() < i)
                window.pop_front();
            held[i] = need[window.front()];
        }
    }
    const double release = 1.0 - std::exp(-1.0 / (s.releaseMs / 1000.0 * fs));
    double g = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        g = std::min(held[i], g + (1.0 - g) * release);
        held[i] = g;
    }
    double sum = 0;
    const auto fade = static_cast<std::size_t>(s.fadeS * fs);
    for (std::size_t i = 0; i < n; ++i) {
        sum += held[i];
        if (i >= look + 1)
            sum -= held[i - look - 1];
        const double count = static_cast<double>(std::min(i + 1, look + 1));
        const std::size_t remaining = n - 1 - i;
        const double fadeGain =
            remaining < fade
                ? 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(remaining) / static_cast<double>(fade))
                : 1.0;
        // 0.9999 absorbs the running sum's rounding.
        const double total = gain * 0.9999 * (sum / count) * fadeGain;
        left[i] *= total;
        right[i] *= total;
    }
}
