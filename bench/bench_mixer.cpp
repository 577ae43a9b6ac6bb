// The mixer's cost per 256-frame device callback (5.33 ms of sound at
// 48 kHz) with 1, 16 and 64 voices, also as a share of that period; and a
// tap on a pad through the whole app to the stroke's first sample in a
// rendered buffer, on the virtual clock.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/app_core.h"
#include "audio/mixer.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/headless_mixer.h"
#include "backends/headless/virtual_clock.h"
#include "bench/mixer_timing.h"

namespace {

constexpr int kFrames = 256;

// A long mono sound (20 s), so voices rarely end during a run.
std::shared_ptr<const SoundData> longSound(float amp)
{
    auto d = std::make_shared<SoundData>();
    d->name = "bench";
    d->channels = 1;
    d->pcm.resize(std::size_t(20 * Mixer::kRate));
    for (std::size_t i = 0; i < d->pcm.size(); ++i)
        d->pcm[i] =
            std::int16_t(std::lround(32767.0 * amp * std::sin(double(i) * 0.0571) * std::sin(double(i) * 0.00013)));
    return d;
}

// Arguments: voices, and whether their sum is loud enough for the limiter to work.
void BM_MixerRender256(benchmark::State& state)
{
    const auto voices = std::size_t(state.range(0));
    const bool loud = state.range(1) != 0;
    // Quiet: the sum stays below the knee. Loud: every voice near full scale.
    const auto sound = longSound(loud ? 0.8f : 0.7f / float(voices));
    Mixer m;
    std::vector<float> out(2 * kFrames);
    VoiceId id = 1;
    auto fill = [&] {
        while (m.activeVoices() < voices) {
            m.startVoice(id++, sound, 0);
            m.render(out.data(), 0);
        }
    };
    fill();
    // Percent of the callback's 5.33 ms budget that one render takes.
    state.counters["pct_of_period"] = rendersPercentOfPeriod(state, m, out.data(), kFrames, voices, fill, [] {});
}
BENCHMARK(BM_MixerRender256)
    ->ArgNames({"voices", "loud"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({256, 1});

// A pad tap through App (touch-down, shell, playPad, catalogue, Audio,
// the mixer's queue) up to the 256-frame render that holds the stroke's
// first sample. The device's share of the latency (waiting for the next
// callback, then playing the buffer out) is measured by tabuh-bench-latency.
void BM_PadTapToRenderedBuffer(benchmark::State& state)
{
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    Mixer mixer;
    core.audio().attach(&mixer);
    App& app = core.app();
    app.runFrames(kIntroFrames);
    for (const char* role : {"ensembles", "next", "page A", "Rebana"})
        app.tapRole(role);
    const auto pad = app.buttonRect("Rebana_dung");
    if (!pad) {
        state.SkipWithError("no Rebana_dung pad");
        return;
    }
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        app.pointerDown(1, pad->x + pad->w / 2, pad->y + pad->h / 2);
        mixer.render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        if (mixer.activeVoices() != 1)
            state.SkipWithError("the stroke did not start");
        app.pointerUp(1, pad->x + pad->w / 2, pad->y + pad->h / 2);
        core.audio().stopAll();
        mixer.render(out.data(), 0);
        state.ResumeTiming();
    }
    core.audio().attach(nullptr);
}
BENCHMARK(BM_PadTapToRenderedBuffer);

}  // namespace
