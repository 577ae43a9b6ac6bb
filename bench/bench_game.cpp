// The catch game's cost: one per-frame pass with as many notes on screen as
// any level ever has, and a whole Hard level played headless by a steady
// player, as a multiple of real time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/app_core.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/headless_mixer.h"
#include "backends/headless/virtual_clock.h"
#include "game/catch_level.h"
#include "game/game.h"
#include "game/level_tables.h"
#include "sim/autoplayer.h"

namespace {

// One app, past its intro, on a fresh virtual clock.
struct Rig {
    VirtualClock clock;
    FileAssetReader reader{TABUH_ASSET_DIR};
    AppCore core{clock, reader};
    App& app = core.app();
    Game& game = core.game();

    Rig() { app.runFrames(kIntroFrames); }
};

// The most notes any level has on screen at once: every level played with
// no note caught and no miss counted against it, so that nothing ends early.
int mostNotesOnScreen()
{
    Rig rig;
    int most = 0;
    for (const LevelDefinition& def : allLevels()) {
        LevelDefinition endless = def;
        endless.missPenalty = 0;
        CatchLevel& level = rig.game.startLevel(endless);
        rig.app.setPointerX(Autoplayer::kParkedX);
        const double end = level.createdMs() + def.chart.back().delayMs + 3000;
        while (rig.app.nextFrameMs() <= end) {
            rig.app.runFrames(1);
            most = std::max(most, int(level.objects.size()));
        }
        rig.game.endLevels();
    }
    return most;
}

void BM_MoveObjectsMostNotes(benchmark::State& state)
{
    Rig rig;
    static const int notes = mostNotesOnScreen();
    LevelDefinition def = *findLevel("Hard_Balasik");
    def.missPenalty = 0;
    CatchLevel& level = rig.game.startLevel(def);
    rig.app.setPointerX(Autoplayer::kParkedX);
    for (int k = 0; k < notes; ++k)
        level.newObject(k % 2);
    for (auto _ : state) {
        // Spread over the fall as a full screen has them, none at the catcher or the line.
        for (int k = 0; k < notes; ++k)
            level.objects[std::size_t(k)].picture->setPosition(level.objects[std::size_t(k)].picture->x(),
                400.0 - 150.0 * k);
        level.moveObjects();
        benchmark::DoNotOptimize(level.objects.data());
    }
    state.counters["notes"] = notes;
    rig.game.endLevels();
}
BENCHMARK(BM_MoveObjectsMostNotes);

// A whole Hard level won by the steady player. With range(0) = 1 the
// level's song and strokes are also mixed, as tabuh-sim mixes them, up to
// the level's end.
void BM_HardLevelHeadless(benchmark::State& state)
{
    Rig rig;
    HeadlessMixer mixer(rig.clock);
    const bool mixed = state.range(0) == 1;
    if (mixed)
        rig.app.audio().attach(&mixer);
    double simulatedMs = 0;
    for (auto _ : state) {
        rig.game.createLevel("Hard_Balasik");
        const CatchLevel& level = *rig.game.levels().back();
        Autoplayer player(rig.app, level);
        const double end = level.createdMs() + level.definition().chart.back().delayMs + 100;
        player.playUntil(end);
        if (level.state() != CatchLevel::State::Won)
            state.SkipWithError("the steady player did not win");
        simulatedMs += end - level.createdMs();
        rig.game.endLevels();
        if (mixed)
            mixer.catchUp();
    }
    rig.app.audio().attach(nullptr);
    // Simulated seconds per wall-clock second: how many times faster than real time.
    state.counters["x_realtime"] = benchmark::Counter(simulatedMs / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HardLevelHeadless)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
