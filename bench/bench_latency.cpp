// Tap-to-sound latency on a real SDL audio device thread, ours against
// SDL_mixer's, with the same buffer (the one the app asks for first) on the
// same driver in the same run. "To buffer" is the time from the input
// event (for us a mouse press on a pad pushed into SDL's event queue, then
// taken out, translated and handed to the app as its loop does; for
// SDL_mixer Mix_PlayChannel) until the
// callback that rendered the stroke's first sample has returned; the
// buffer then takes its own length to play out, which the "with_buffer"
// figure adds. The phase of the tap against the callback is spread
// uniformly by a random wait before each tap. SDL's dummy driver paces its
// callbacks by sleeping, which is close to but not exactly real time.

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "audio/mixer.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "backends/sdl/sdl_audio_device.h"
#include "frontends/sdl/input_translator.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kFrames = SdlAudioDevice::kRequestedFrames;
constexpr double kBufferMs = 1000.0 * kFrames / Mixer::kRate;

double g_oursMs = 0, g_peerMs = 0;  // medians, to the buffer

// The median and 90th percentile of the samples (sorted in place).
void percentiles(benchmark::State& state, std::vector<double>& ms, double& median)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    median = ms[ms.size() / 2];
    const double p90 = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
    state.counters["to_buffer_ms"] = median;
    state.counters["to_buffer_p90_ms"] = p90;
    state.counters["buffer_ms"] = kBufferMs;
    state.counters["with_buffer_ms"] = median + kBufferMs;
    state.counters["with_buffer_p90_ms"] = p90 + kBufferMs;
}

// Busy-waits a random part of one period so taps land at every phase of the callback.
void randomPhase(std::mt19937& rng)
{
    std::uniform_real_distribution<double> d(0.0, kBufferMs);
    const auto until = Steady::now() + std::chrono::duration<double, std::milli>(d(rng));
    while (Steady::now() < until) {
    }
}

void useDummyDriver() { SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE); }

void BM_TapToSound_Ours(benchmark::State& state)
{
    useDummyDriver();
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    Mixer mixer;
    SdlAudioDevice device(mixer);
    core.audio().attach(&mixer);
    App& app = core.app();
    app.runFrames(kIntroFrames);
    for (const char* role : {"ensembles", "next", "page A", "Icik"})
        app.tapRole(role);
    const auto pad = app.buttonRect("Cik");
    if (!pad || device.bufferFrames() != kFrames) {
        state.SkipWithError("no Cik pad, or the device did not give the frames asked for");
        core.audio().attach(nullptr);
        return;
    }
    // A window of the stage's own size: stage units are pixels.
    const int sw = int(kStageWidth), sh = int(kStageHeight);
    const PointerMapping mapping(sw, sh, sw, sh);
    InputTranslator input(true);
    const int px = int(pad->x + pad->w / 2), py = int(pad->y + pad->h / 2);
    auto mouse = [&](Uint32 type) {
        SDL_Event e{};
        e.button.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = px;
        e.button.y = py;
        SDL_PushEvent(&e);
    };
    auto takeEvents = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            InputTranslator::deliver(input.translate(e, mapping), app);
    };
    std::mt19937 rng(7);
    std::vector<double> samples;
    for (auto _ : state) {
        // Silence, then a callback or two so nothing is left of the last tap.
        core.audio().stopAll();
        const auto seen = device.callbacks();
        while (device.callbacks() < seen + 2 || mixer.activeVoices() != 0) {
        }
        randomPhase(rng);
        const auto t0 = Steady::now();
        mouse(SDL_MOUSEBUTTONDOWN);
        takeEvents();
        while (mixer.activeVoices() == 0) {
        }
        const double ms = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        mouse(SDL_MOUSEBUTTONUP);
        takeEvents();
    }
    core.audio().attach(nullptr);
    percentiles(state, samples, g_oursMs);
    state.counters["overruns"] = double(device.overruns());
    state.SetLabel(device.describe());
}
BENCHMARK(BM_TapToSound_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

// What SDL_mixer's post-mix hook sees: the time the first non-silent buffer after a play was mixed.
struct PeerProbe {
    std::atomic<bool> armed{false};
    std::atomic<std::int64_t> heardAt{0};
    std::atomic<std::uint64_t> callbacks{0};
};
PeerProbe g_probe;

void postMix(void*, Uint8* stream, int len)
{
    g_probe.callbacks.fetch_add(1);
    if (!g_probe.armed.load())
        return;
    const auto* f = reinterpret_cast<const float*>(stream);
    for (int i = 0; i < len / int(sizeof(float)); ++i)
        if (f[i] != 0.0f) {
            g_probe.heardAt.store(Steady::now().time_since_epoch().count());
            g_probe.armed.store(false);
            return;
        }
}

void BM_TapToSound_SdlMixer(benchmark::State& state)
{
    useDummyDriver();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(Mixer::kRate, AUDIO_F32SYS, 2, kFrames, nullptr, 0) != 0) {
        state.SkipWithError(Mix_GetError());
        return;
    }
    Mix_AllocateChannels(64);
    const std::string path = std::string(TABUH_ASSET_DIR) + "/sounds/Cik.wav";
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        state.SkipWithError(Mix_GetError());
        Mix_CloseAudio();
        return;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    Mix_SetPostMix(postMix, nullptr);
    std::mt19937 rng(7);
    std::vector<double> samples;
    for (auto _ : state) {
        Mix_HaltChannel(-1);
        g_probe.armed.store(false);
        const auto seen = g_probe.callbacks.load();
        while (g_probe.callbacks.load() < seen + 2) {
        }
        randomPhase(rng);
        g_probe.armed.store(true);
        const auto t0 = Steady::now();
        Mix_PlayChannel(-1, chunk, 0);
        while (g_probe.armed.load()) {
        }
        const auto t1 = Steady::time_point(Steady::duration(g_probe.heardAt.load()));
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    percentiles(state, samples, g_peerMs);
    char label[96];
    std::snprintf(label, sizeof label, "SDL_mixer %d Hz, %d channels, %d-frame chunk", freq, channels, kFrames);
    state.SetLabel(label);
}
BENCHMARK(BM_TapToSound_SdlMixer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv)
{
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    {
        // What the default driver gives the app on this machine (or the fallback it takes).
        Mixer m;
        SdlAudioDevice d(m);
        std::printf("default device: %s\n", d.describe().c_str());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_oursMs > 0 && g_peerMs > 0)
        std::printf(
            "tap-to-sound with the %d-frame buffer, medians: ours %.2f ms, SDL_mixer %.2f ms, ratio ours/SDL_mixer "
            "%.2f\n",
            kFrames, g_oursMs + kBufferMs, g_peerMs + kBufferMs, (g_oursMs + kBufferMs) / (g_peerMs + kBufferMs));
    SDL_Quit();
    return 0;
}
