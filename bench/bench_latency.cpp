// Tap-to-sound latency on a real SDL audio device thread, ours against
// SDL_mixer's, with the same 256-frame buffer on the same driver in the
// same run. "To buffer" is the time from the input event's arrival (for us
// App::pointerDown on a pad; for SDL_mixer Mix_PlayChannel) until the
// callback that rendered the stroke's first sample has returned; the
// buffer then takes its own length to play out, which the "with_buffer"
// figure adds. The phase of the tap against the callback is spread
// uniformly by a random wait before each tap. SDL's dummy driver paces its
// callbacks by sleeping, which is close to but not exactly real time.

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "app/app_core.h"
#include "platform/headless/file_asset_reader.h"
#include "platform/headless/virtual_clock.h"
#include "platform/mixer.h"
#include "platform/sdl/sdl_audio_device.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kFrames = 256;
constexpr double kBufferMs = 1000.0 * kFrames / Mixer::kRate;

double g_oursMs = 0, g_peerMs = 0;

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
        state.SkipWithError("no Cik pad, or the device did not give 256 frames");
        core.audio().attach(nullptr);
        return;
    }
    const double px = pad->x + pad->w / 2, py = pad->y + pad->h / 2;
    std::mt19937 rng(7);
    double sum = 0;
    for (auto _ : state) {
        // Silence, then a callback or two so nothing is left of the last tap.
        core.audio().stopAll();
        const auto seen = device.callbacks();
        while (device.callbacks() < seen + 2 || mixer.activeVoices() != 0) {
        }
        randomPhase(rng);
        const auto t0 = Steady::now();
        app.pointerDown(1, px, py);
        while (mixer.activeVoices() == 0) {
        }
        const double ms = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        sum += ms;
        app.pointerUp(1, px, py);
    }
    core.audio().attach(nullptr);
    g_oursMs = sum / double(state.iterations());
    state.counters["to_buffer_ms"] = g_oursMs;
    state.counters["buffer_ms"] = kBufferMs;
    state.counters["with_buffer_ms"] = g_oursMs + kBufferMs;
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
    double sum = 0;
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
        sum += ms;
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_peerMs = sum / double(state.iterations());
    state.counters["to_buffer_ms"] = g_peerMs;
    state.counters["buffer_ms"] = kBufferMs;
    state.counters["with_buffer_ms"] = g_peerMs + kBufferMs;
    char label[96];
    std::snprintf(label, sizeof label, "SDL_mixer %d Hz, %d channels, %d-frame chunk", freq, channels, kFrames);
    state.SetLabel(label);
}
BENCHMARK(BM_TapToSound_SdlMixer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv)
{
    if (SDL_Init(0) != 0) {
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
            "tap-to-sound with the 256-frame buffer: ours %.2f ms, SDL_mixer %.2f ms, ratio ours/SDL_mixer %.2f\n",
            g_oursMs + kBufferMs, g_peerMs + kBufferMs, (g_oursMs + kBufferMs) / (g_peerMs + kBufferMs));
    SDL_Quit();
    return 0;
}
