// The mixer's cost per device callback with the sounds the app ships: a
// level's song and strokes, each voice at its own place in its own sound
// (so that the voices read memory apart, as in play, and not one cached
// stretch of one sound), loud enough together for the limiter to work.
// At the app's buffer (128 frames, 2.67 ms) and its fallback (256).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "audio/mixer.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "bench/mixer_timing.h"

namespace {

// The shipped sounds, loaded once.
struct Shipped {
    VirtualClock clock;
    FileAssetReader reader{TABUH_ASSET_DIR};
    AppCore core{clock, reader};
    std::vector<std::shared_ptr<const SoundData>> strokes, songs;
    Shipped()
    {
        // The catalogue holds the sounds for the whole run: the voices point at them without owning them.
        auto hold = [&](const std::string& name) {
            const SoundData& d = core.assets().newSound(name).data();
            return std::shared_ptr<const SoundData>(std::shared_ptr<const SoundData>{}, &d);
        };
        for (const auto& n : AssetCatalogue::strokeNames())
            strokes.push_back(hold(n));
        for (const auto& n : AssetCatalogue::songNames())
            songs.push_back(hold(n));
    }
};

Shipped& shipped()
{
    static Shipped s;
    return s;
}

// Arguments: frames per callback, voices (one of them the song).
void BM_MixerShippedSounds(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const auto voices = std::size_t(state.range(1));
    Shipped& s = shipped();
    Mixer m;
    std::vector<float> out(2 * std::size_t(std::max(frames, 256)));
    std::mt19937 rng(11);
    VoiceId id = 1;
    std::size_t next = 0;
    // Starts voices until there are enough, each followed by a random
    // stretch of rendering so that every voice stands at its own offset.
    auto fill = [&] {
        if (m.activeVoices() == 0)
            m.startVoice(id++, s.songs[next++ % s.songs.size()], 1);
        while (m.activeVoices() < voices) {
            m.startVoice(id++, s.strokes[rng() % s.strokes.size()], 2);
            m.render(out.data(), int(rng() % 256));
        }
    };
    fill();
    float lowestGain = 1.0f;
    state.counters["pct_of_period"] = rendersPercentOfPeriod(state, m, out.data(), frames, voices, fill,
        [&] { lowestGain = std::min(lowestGain, m.limiterGain()); });
    // Below 1: the limiter worked during the run.
    state.counters["limiter_gain_min"] = lowestGain;
}
BENCHMARK(BM_MixerShippedSounds)
    ->ArgNames({"frames", "voices"})
    ->Args({128, 8})
    ->Args({128, 16})
    ->Args({128, 64})
    ->Args({256, 64});

}  // namespace
