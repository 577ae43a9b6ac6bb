// Drawing costs on SDL's software renderer (offscreen, no display): the
// start-up path up to the first intro frame, one level frame's logic and
// draw (p50 and p99), and the first draw of a screen not drawn before; and
// the core's share of a draw, describing the stage as a draw list.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/screen_map.h"
#include "backends/headless/fake_video_backend.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "backends/sdl/sdl_platform.h"
#include "frontends/sdl/stage_renderer.h"
#include "game/game.h"
#include "looks/scene_builder.h"
#include "sim/autoplayer.h"
#include "video/video_players.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// An offscreen target, by default at twice the stage size, as on a 1600 x 960 window.
struct Target {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    explicit Target(int scale = 2)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 800 * scale, 480 * scale, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Target()
    {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// The Hard Tam level in play: the one running, or a new one started from
// the main menu (untimed) when there is none or it has ended.
CatchLevel& hardLevelInPlay(benchmark::State& state, AppCore& core)
{
    Game& game = core.game();
    if (game.levels().empty() || game.levels().back()->state() != CatchLevel::State::Playing) {
        state.PauseTiming();
        core.app().tapRole("home");
        for (const char* role : {"game", "Hard", "Tam"})
            core.app().tapRole(role);
        state.ResumeTiming();
    }
    return *game.levels().back();
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Everything the app does before its first intro frame is shown, but
// starting SDL and opening the window, in the app's order: the intro's
// pictures start decoding and the assets loading, each on threads of
// their own; then the textures of what the frame shows, the draw and the
// present. What outlives the frame (the decoding threads stopping) is not
// timed.
void BM_StartToFirstIntroFrame(benchmark::State& state)
{
    Target t;
    for (auto _ : state) {
        VirtualClock clock;
        FileAssetReader reader(TABUH_ASSET_DIR);
        std::unique_ptr<PictureDecoder> early = StageRenderer::startDecoding(reader, 2.0);
        auto loading = std::async(std::launch::async, [&] { return std::make_unique<AppCore>(clock, reader); });
        const std::unique_ptr<AppCore> core = loading.get();
        auto stage = std::make_unique<StageRenderer>(t.renderer, reader, core->app());
        stage->adopt(std::move(early), 2.0);
        stage->draw(1600, 960);
        SDL_RenderPresent(t.renderer);
        state.PauseTiming();
        stage.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstIntroFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// One display frame of a Hard level played steadily: the logic, then the
// draw, at the stage's size times the argument.
void BM_LevelFrame(benchmark::State& state)
{
    const int scale = int(state.range(0));
    Target t(scale);
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    App& app = core.app();
    StageRenderer stage(t.renderer, reader, app);
    stage.preload(scale);
    stage.preloadAll();  // as by the intro's end: every picture decoded
    app.runFrames(kIntroFrames);
    std::vector<double> logic, draw;
    for (auto _ : state) {
        Autoplayer player(app, hardLevelInPlay(state, core));
        auto t0 = Clock::now();
        player.steer();
        app.runFrames(1);
        logic.push_back(msSince(t0));
        t0 = Clock::now();
        stage.draw(800 * scale, 480 * scale);
        SDL_RenderPresent(t.renderer);
        draw.push_back(msSince(t0));
    }
    state.counters["logic_p50_ms"] = percentile(logic, 0.5);
    state.counters["logic_p99_ms"] = percentile(logic, 0.99);
    state.counters["draw_p50_ms"] = percentile(draw, 0.5);
    state.counters["draw_p99_ms"] = percentile(draw, 0.99);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->Iterations(2000)->Arg(1)->Arg(2);

// The same frame in the app's own window, on the renderer the app picks
// there (its label names it), the present included: under a display
// server this is what the app pays per frame; under SDL's dummy video
// driver the present only copies into a framebuffer in memory. Every
// frame is drawn, as while notes fall. SDL queues the draw's commands and
// runs them at the present, so the frame (draw + present) is the figure.
// Argument 1 instead keeps SDL's accelerated renderer whatever it is (a GPU
// emulated on the CPU included), as the app did before it looked: the peer.
void BM_LevelFrameInWindow(benchmark::State& state)
{
    SdlPlatform sdl;
    SDL_Window* own = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (state.range(0) == 0) {
        sdl.openWindow();
        renderer = sdl.renderer();
    } else {
        own = SDL_CreateWindow("Tabuh", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1600, 960, 0);
        renderer = own ? SDL_CreateRenderer(own, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!renderer) {
            state.SkipWithError("no accelerated renderer here");
            if (own)
                SDL_DestroyWindow(own);
            return;
        }
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    App& app = core.app();
    auto stage = std::make_unique<StageRenderer>(renderer, reader, app);
    stage->preload(Viewport::fit(w, h).scale);
    app.runFrames(kIntroFrames);
    std::vector<double> logic, draw, present, frame;
    for (auto _ : state) {
        Autoplayer player(app, hardLevelInPlay(state, core));
        auto t0 = Clock::now();
        player.steer();
        app.runFrames(1);
        logic.push_back(msSince(t0));
        t0 = Clock::now();
        stage->draw(w, h);
        draw.push_back(msSince(t0));
        t0 = Clock::now();
        SDL_RenderPresent(renderer);
        present.push_back(msSince(t0));
        frame.push_back(draw.back() + present.back());
        SDL_PumpEvents();
    }
    state.counters["logic_p99_ms"] = percentile(logic, 0.99);
    state.counters["draw_p50_ms"] = percentile(draw, 0.5);
    state.counters["draw_p99_ms"] = percentile(draw, 0.99);
    state.counters["present_p50_ms"] = percentile(present, 0.5);
    state.counters["present_p99_ms"] = percentile(present, 0.99);
    state.counters["frame_p50_ms"] = percentile(frame, 0.5);
    state.counters["frame_p99_ms"] = percentile(frame, 0.99);
    state.counters["output_w"] = w;
    state.counters["output_h"] = h;
    state.SetLabel(std::string("renderer ") + (info.name ? info.name : "?"));
    stage.reset();
    if (own) {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(own);
    }
}
BENCHMARK(BM_LevelFrameInWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1200)
    ->ArgName("accelerated_kept")
    ->Arg(0)
    ->Arg(1);

// One display frame of a lesson playing with its control bar shown, at
// 1600 x 960 offscreen: the logic, then the draw with the video's picture
// (from the headless backend, which makes a new picture 30 times a second
// of the video; its making is inside the figure) and the bar. A lesson
// plays at 30 frames a second and its bar moves at 60: this says how much
// of a 16.7 ms frame is left.
void BM_LessonFrame(benchmark::State& state)
{
    Target t;
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    App& app = core.app();
    FakeVideoBackend video(clock);
    VideoPlayers players(video, clock, std::string(TABUH_ASSET_DIR) + "/videos");
    app.setVideoHost(&players);
    StageRenderer stage(t.renderer, reader, app);
    stage.setVideoPlayers(&players);
    stage.preload(2.0);
    app.runFrames(kIntroFrames);
    for (const char* role : {"videos", "next", "Rebana"})
        app.tapRole(role);
    app.runFrames(2);
    std::vector<double> frame;
    long barHidden = 0;
    for (auto _ : state) {
        if (!players.bar().shown()) {
            ++barHidden;
            state.PauseTiming();
            app.runFrames(1);
            const Rect p = players.bar().layout().picture;
            app.pointerDown(1, p.x + p.w / 2, p.y + p.h / 2);  // a tap on the picture shows the bar again
            app.pointerUp(1, p.x + p.w / 2, p.y + p.h / 2);
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        app.runFrames(1);
        stage.draw(1600, 960);
        SDL_RenderPresent(t.renderer);
        frame.push_back(msSince(t0));
    }
    app.setVideoHost(nullptr);
    state.counters["frame_p50_ms"] = percentile(frame, 0.5);
    state.counters["frame_p99_ms"] = percentile(frame, 0.99);
    state.counters["bar_reshown"] = double(barHidden);
}
BENCHMARK(BM_LessonFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// Describing the stage of a Hard level in play as a draw list, the part of
// every draw that any painter shares.
void BM_DescribeLevelFrame(benchmark::State& state)
{
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    App& app = core.app();
    app.runFrames(kIntroFrames);
    for (const char* role : {"game", "Hard", "Tam"})
        app.tapRole(role);
    app.runFrames(40);
    std::size_t items = 0;
    for (auto _ : state) {
        const DrawList list = SceneBuilder::build(app, nullptr);
        items = list.items().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_DescribeLevelFrame)->Unit(benchmark::kMicrosecond);

// The first draw of each screen with a fresh text cache: texts are set in
// the font at the output's size on first sight.
// Argument 1: every picture decoded beforehand; 0: as the app does, each
// screen's pictures decoded as it is first drawn.
void BM_FirstDrawOfEachScreen(benchmark::State& state)
{
    const bool decodedBefore = state.range(0) != 0;
    Target t;
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    App& app = core.app();
    app.runFrames(kIntroFrames);
    std::vector<double> first;
    for (auto _ : state) {
        state.PauseTiming();
        StageRenderer stage(t.renderer, reader, app);
        stage.preload(2.0);
        if (decodedBefore)
            stage.preloadAll();
        state.ResumeTiming();
        for (const ScreenDef& s : ScreenMap::all()) {
            if (!s.level.empty())
                continue;  // a level screen starts a level; its artwork is one picture
            app.showScreen(s.name);
            const auto t0 = Clock::now();
            stage.draw(1600, 960);
            first.push_back(msSince(t0));
        }
    }
    state.counters["first_draw_p50_ms"] = percentile(first, 0.5);
    state.counters["first_draw_max_ms"] = percentile(first, 1.0);
}
BENCHMARK(BM_FirstDrawOfEachScreen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->ArgName("decoded_before")
    ->Arg(0)
    ->Arg(1);

// The first draw of each non-level screen reached the way a user taps:
// from the main menu through every Show button and back, each screen drawn
// once it is shown, with the pause between two taps given to the pictures
// decoded ahead (ahead:1, as the app does) or not (ahead:0).
void BM_FirstDrawTappingThrough(benchmark::State& state)
{
    const bool ahead = state.range(0) != 0;
    Target t;
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    App& app = core.app();
    app.runFrames(kIntroFrames);
    const std::string start(app.shell().current()->name);
    std::vector<double> first;
    for (auto _ : state) {
        state.PauseTiming();
        StageRenderer stage(t.renderer, reader, app);
        stage.setDecodeAhead(ahead);
        stage.preload(2.0);
        app.showScreen(start);
        stage.draw(1600, 960);
        stage.finishAhead();
        state.ResumeTiming();
        std::set<std::string_view> seen{start};
        auto tapTo = [&](std::string_view name) {
            app.showScreen(name);
            const auto t0 = Clock::now();
            stage.draw(1600, 960);
            const double ms = msSince(t0);
            state.PauseTiming();
            stage.finishAhead();
            state.ResumeTiming();
            return ms;
        };
        std::function<void(const ScreenDef&)> visit = [&](const ScreenDef& here) {
            for (const ButtonDef& b : here.buttons) {
                const ScreenDef* next = b.kind == ActionKind::Show ? ScreenMap::find(b.arg) : nullptr;
                if (!next || !next->level.empty() || !seen.insert(next->name).second)
                    continue;
                first.push_back(tapTo(next->name));
                visit(*next);
                tapTo(here.name);
            }
        };
        visit(*ScreenMap::find(start));
    }
    state.counters["first_draw_p50_ms"] = percentile(first, 0.5);
    state.counters["first_draw_max_ms"] = percentile(first, 1.0);
    state.counters["screens"] = double(first.size());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_FirstDrawTappingThrough)->Unit(benchmark::kMillisecond)->Iterations(1)->ArgName("ahead")->Arg(0)->Arg(1);

// Peak memory after every one of the 74 screens has been shown and drawn
// at 1600 x 960 (a level screen starts its level; it is drawn for a second).
void BM_TourAllScreens(benchmark::State& state)
{
    Target t;
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    App& app = core.app();
    StageRenderer stage(t.renderer, reader, app);
    stage.preload(2.0);
    app.runFrames(kIntroFrames);
    for (auto _ : state) {
        for (const ScreenDef& s : ScreenMap::all()) {
            app.showScreen(s.name);
            for (int f = 0; f < (s.level.empty() ? 1 : 60); ++f) {
                app.runFrames(1);
                stage.draw(1600, 960);
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_TourAllScreens)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
