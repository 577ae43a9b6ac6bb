// Feeds arbitrary command streams to the same code tabuh-sim runs (the
// driver's command parser over the whole app on a virtual clock) and checks
// the app's invariants after every step:
//   - the current screen is one of the 74 (none only during the intro);
//   - the Back list has no repeats and at most 34 entries;
//   - at most one level runs, and it belongs to the shown screen;
//   - a level's score moves only in steps of the hit score and its penalty,
//     never past its winning score, and Won/Lost match the score;
//   - no note overlaps the miss line between events;
//   - a video player shows exactly on the screens that have one, and its
//     position, volume and bar stay within their bounds.
// Commands include the player's keys and taps on its bar's controls.
// Built with libFuzzer (clang), or with a plain main that replays inputs
// and random streams (any compiler).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/app_core.h"
#include "app/screen_map.h"
#include "backends/headless/fake_video_backend.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "game/level_tables.h"
#include "sim/protocol_json.h"
#include "sim/sim_driver.h"
#include "video/video_players.h"

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

const AppCore& loaded()
{
    static VirtualClock clock;
    static FileAssetReader reader(TABUH_ASSET_DIR);
    static AppCore core(clock, reader);
    return core;
}

// Reads the input as a stream of small numbers.
class Bytes {
public:
    Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool more() const { return i_ < n_; }
    uint8_t next() { return i_ < n_ ? d_[i_++] : 0; }

private:
    const uint8_t* d_;
    size_t n_, i_ = 0;
};

struct LevelSeen {
    std::string id;
    int score = 0;
    std::string state;
};

class Checker {
public:
    Checker(App& app, const Game& game, const VideoPlayers& videos) : app_(app), game_(game), videos_(videos) {}

    void check()
    {
        const ScreenDef* cur = app_.shell().current();
        if (!cur && !app_.introFrame() && !app_.quitRequested())
            fail("no screen after the intro");
        const auto& actions = app_.shell().backRegistry().actions();
        std::set<std::string> owners;
        for (const auto& a : actions)
            if (!owners.insert(a.owner).second)
                fail("Back list repeats " + a.owner);
        if (actions.size() > 34)
            fail("Back list longer than 34");
        checkVideo(cur);
        const auto levels = levelsJson(game_, app_.scheduler());
        if (levels.size() > 1)
            fail("more than one level runs");
        if (levels.empty()) {
            seen_.reset();
            return;
        }
        const auto& lv = levels[0];
        const std::string id = lv["id"];
        if (!cur || cur->name != id)
            fail("level " + id + " runs but the screen is not its own");
        const LevelDefinition* def = findLevel(id);
        if (!def)
            fail("unknown level " + id);
        const int score = lv["score"];
        const std::string state = lv["state"];
        // Catches add 100 and misses take the penalty (a multiple of 100), so
        // the score only ever moves in hundreds; once won or lost it stays.
        if (score % 100 != 0)
            fail("score " + std::to_string(score) + " is not a sum of hits and penalties");
        if (seen_ && seen_->id == id && (seen_->state == "Won" || seen_->state == "Lost")) {
            if (score != seen_->score || state != seen_->state)
                fail("an ended level changed its score or state");
        }
        if (score > def->winScore)
            fail("score above the winning score");
        if (state == "Won" && score != def->winScore)
            fail("won without the winning score");
        if (state == "Lost" && score >= 0)
            fail("lost with a score not below zero");
        const Rect line{0.6, 473, 796.35, 8};
        for (const auto& n : lv["notes"]) {
            const Rect r{n["x"], n["y"], n["w"], n["h"]};
            if (r.overlaps(line))
                fail("a note overlaps the miss line between events");
        }
        seen_ = LevelSeen{id, score, state};
    }

private:
    void checkVideo(const ScreenDef* cur)
    {
        const bool hasPlayer = cur && cur->videoPlayer && !app_.quitRequested();
        const PlayerSettings* shown = videos_.current();
        if (app_.quitRequested())
            return;
        if (hasPlayer != (shown != nullptr))
            fail(std::string("a player ") + (shown ? "shows on a screen without one" : "is missing on its screen"));
        if (!shown)
            return;
        if (shown->screen != cur->name)
            fail("the player shown belongs to " + std::string(shown->screen));
        const VideoStatus& s = videos_.backend().status();
        if (s.volume < 0 || s.volume > 100)
            fail("volume out of range: " + std::to_string(s.volume));
        if (s.positionS < 0 || (s.durationS > 0 && s.positionS > s.durationS + 1e-6))
            fail("position " + std::to_string(s.positionS) + " outside the lesson");
        // The player keeps its own place, or covers the whole stage in full screen.
        const Rect a = videos_.bar().area();
        const Rect want = videos_.bar().fullScreen() ? Rect{0, 0, kStageWidth, kStageHeight} : shown->stage;
        if (a.x != want.x || a.y != want.y || a.w != want.w || a.h != want.h)
            fail("the player's area is not its own");
    }

    App& app_;
    const Game& game_;
    const VideoPlayers& videos_;
    std::optional<LevelSeen> seen_;
};

// One command line built from the input.
std::string command(Bytes& in, const App& app, const VideoPlayers& videos)
{
    switch (in.next() % 13) {
    case 0:
        return "frames " + std::to_string(1 + in.next() % 40);
    case 1:
        return "advance " + std::to_string(in.next() * 13);
    case 2:
    case 3:
    case 4: {
        const ScreenDef* cur = app.shell().current();
        if (!cur || cur->buttons.empty())
            return "tap nothing here";
        return "tap " + std::string(cur->buttons[in.next() % cur->buttons.size()].role);
    }
    case 5:
        return "tapat " + std::to_string(in.next() * 800 / 255) + " " + std::to_string(in.next() * 480 / 255);
    case 6:
        return "pointer " + std::to_string(in.next() * 800 / 255);
    case 7:
        return "back";
    case 8: {
        // The player's own keys most of the time, any letter now and then.
        static const char* keys[] = {"SPACE", "LEFT", "RIGHT", "M", "C", "F"};
        const uint8_t k = in.next();
        return "key " + (k < 200 ? std::string(keys[k % 6]) : std::string(1, char('A' + k % 26)));
    }
    case 9: {
        std::string junk;
        for (int k = in.next() % 16; k > 0; --k)
            junk += char(in.next());
        return junk;
    }
    case 10:
        return in.next() % 2 ? "state" : "sounds";
    case 11: {
        // A tap on one of the shown player's controls.
        if (!videos.current())
            return "frames 1";
        const BarLayout l = videos.bar().layout();
        const Rect controls[] = {l.picture, l.playPause.touch, l.stop.touch, l.back.touch, l.forward.touch,
            l.speed.touch, l.loop.touch, l.seekHit, l.mute.touch, l.volumeHit, l.captions.touch, l.fullScreen.touch,
            l.replay.touch};
        const Rect& r = controls[in.next() % std::size(controls)];
        const double fx = in.next() / 255.0, fy = in.next() / 255.0;
        return "tapat " + std::to_string(std::clamp(r.x + r.w * fx, 0.0, kStageWidth)) + " " +
               std::to_string(std::clamp(r.y + r.h * fy, 0.0, kStageHeight));
    }
    default:
        return "frames 153";
    }
}

}  // namespace

// One run of the app over one input; returns the number of events handled.
long runInput(const uint8_t* data, size_t size)
{
    VirtualClock clock;
    FakeVideoBackend backend(clock);
    VideoPlayers videos(backend, clock, std::string(TABUH_ASSET_DIR) + "/videos");
    AppCore core(clock, loaded());
    App& app = core.app();
    app.setVideoHost(&videos);
    SimDriver driver(core, &videos, nullptr);
    Checker checker(app, core.game(), videos);
    Bytes in(data, size);
    long events = 0;
    while (in.more() && !driver.finished()) {
        const std::string line = command(in, app, videos);
        if (line.rfind("frames ", 0) == 0 && !app.quitRequested()) {
            // Frames one at a time, so the invariants hold after every pass.
            const long n = std::atol(line.c_str() + 7);
            for (long k = 0; k < n; ++k) {
                driver.handle("frames 1");
                checker.check();
                ++events;
            }
            continue;
        }
        driver.handle(line);
        checker.check();
        ++events;
    }
    return events;
}

#ifdef TABUH_LIBFUZZER
namespace {
long totalEvents = 0;
void reportEvents() { std::fprintf(stderr, "tabuh-fuzz: %ld events handled\n", totalEvents); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (std::atexit(reportEvents), true);
    (void)registered;
    totalEvents += runInput(data, size);
    return 0;
}
#else
#include <chrono>
#include <random>
#include <vector>

// Without libFuzzer: random streams from fixed seeds until the asked number of events has run.
int main(int argc, char** argv)
{
    const long want = argc > 1 ? std::atol(argv[1]) : 200000;
    std::mt19937 rng(12345);
    long events = 0, inputs = 0;
    const auto start = std::chrono::steady_clock::now();
    while (events < want) {
        std::vector<uint8_t> bytes(64 + rng() % 2048);
        for (auto& b : bytes)
            b = uint8_t(rng());
        // Mostly playing: start past the intro, then lean on frames and pointer moves.
        bytes[0] = 12;
        events += runInput(bytes.data(), bytes.size());
        ++inputs;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld events in %ld inputs, %.1f s, %.0f events/s\n", events, inputs, s, events / s);
    return 0;
}
#endif
