#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

#include "audio/mixer.h"

// Times one render of `frames` per benchmark iteration, keeping `voices`
// sounding: whenever voices have ended, fill() starts new ones, untimed
// (the loop's own clock, less the refills, gives the share of the period).
// afterRender() runs after every render, inside the timing. Returns the
// percent of the callback's period (frames at 48 kHz) that one render takes.
template <class Fill, class AfterRender>
double rendersPercentOfPeriod(benchmark::State& state, Mixer& m, float* out, int frames, std::size_t voices, Fill fill,
    AfterRender afterRender)
{
    using Steady = std::chrono::steady_clock;
    Steady::duration refills{};
    const auto start = Steady::now();
    for (auto _ : state) {
        m.render(out, frames);
        benchmark::DoNotOptimize(out);
        afterRender();
        if (m.activeVoices() < voices) {
            state.PauseTiming();
            const auto t = Steady::now();
            fill();
            refills += Steady::now() - t;
            state.ResumeTiming();
        }
    }
    const double spent = std::chrono::duration<double>(Steady::now() - start - refills).count();
    const double period = double(frames) / Mixer::kRate;
    return 100.0 * spent / double(state.iterations()) / period;
}
