// The shell's hot paths: one screen switch with its entry actions, one
// Back press that runs all 34 Back actions, and a pad tap (with what a long
// session of taps costs in memory).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "app/app_core.h"
#include "app/screen_map.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"

namespace {

struct Loaded {
    VirtualClock clock;
    FileAssetReader reader{TABUH_ASSET_DIR};
    AppCore core{clock, reader};
};

// A menu switch: leave the current screen, show the target, wire, register.
void BM_ShowScreen(benchmark::State& state)
{
    Loaded l;
    App& app = l.core.app();
    app.runFrames(kIntroFrames);
    app.tapRole("game");
    bool easy = false;
    for (auto _ : state) {
        app.tapRole(easy ? "back" : "Easy");
        easy = !easy;
    }
}
BENCHMARK(BM_ShowScreen);

// A Back press with every one of the 34 Back actions registered.
void BM_BackPressAll34(benchmark::State& state)
{
    Loaded l;
    App& app = l.core.app();
    app.runFrames(kIntroFrames);
    // Enter every screen that owns a Back action, in an order the buttons allow.
    const char* walk[][4] = {{"ensembles", "next", "home", nullptr}, {"info", "page 1", "back", "page 2"},
        {"home", "videos", nullptr, nullptr}};
    for (auto& path : walk) {
        for (const char* role : path)
            if (role)
                app.tapRole(role);
        app.backKey();
    }
    // Every level, each entered by its buttons and left with Back (which lands on its tier menu).
    app.tapRole("game");
    for (const char* tier : {"Easy", "Medium", "Hard"}) {
        app.tapRole(tier);
        const ScreenDef* menu = app.shell().current();
        for (const ButtonDef& b : menu->buttons) {
            if (b.role == "back")
                continue;
            const ScreenDef* target = ScreenMap::find(b.arg);
            if (target->level.empty()) {
                for (const char* pattern : {"pattern 1", "pattern 2"}) {
                    app.tapRole(b.role);
                    app.tapRole(pattern);
                    app.backKey();
                }
            } else {
                app.tapRole(b.role);
                app.backKey();
            }
        }
        app.tapRole("back");
    }
    if (app.shell().backRegistry().actions().size() != 34)
        state.SkipWithError("not every Back action got registered");
    for (auto _ : state)
        app.backKey();
    state.counters["actions"] = double(app.shell().backRegistry().actions().size());
}
BENCHMARK(BM_BackPressAll34);

// The process's resident memory in MB, from /proc.
double residentMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Pad taps 50 ms apart on a pad screen, as the app runs them (no sound log
// attached, no mixer), with the frames between them: the counter is the
// memory the taps left behind, which must stay near zero however many taps
// a session has.
void BM_PadTap(benchmark::State& state)
{
    Loaded l;
    App& app = l.core.app();
    app.runFrames(kIntroFrames);
    for (const char* role : {"ensembles", "next", "page A", "Rebana"})
        app.tapRole(role);
    const double before = residentMb();
    for (auto _ : state) {
        app.tapRole("Rebana_dung");
        app.advanceTo(l.clock.nowMs() + 50);  // fast drumming: 20 strokes a second
    }
    state.counters["rss_growth_mb"] = residentMb() - before;
    state.counters["taps"] = double(state.iterations());
}
BENCHMARK(BM_PadTap)->Iterations(300000);

}  // namespace
