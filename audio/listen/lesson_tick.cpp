/*
 * Synthesises the click as two sines under one shared envelope, keeping no state between calls.
 */
#include "audio/listen/lesson_tick.h"

#include <algorithm>
#include <cmath>

std::vector<float> LessonTick::samples(bool accent, int rate)
{
    constexpr double kPi = 3.14159265358979323846;
    const int n = rate * 60 / 1000;
    const double f = accent ? 2200.0 : 1700.0;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The 0.5 ms linear attack starts the tick from zero, without a step; after 60 ms the
        // decay has reached exp(-5), about 0.7%.
        const double env = std::exp(-t / 0.012) * std::min(1.0, t / 0.0005);
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(env * (0.8 * std::sin(2 * kPi * f * t) + 0.2 * std::sin(2 * kPi * 2.7 * f * t)));
    }
    return out;
}
