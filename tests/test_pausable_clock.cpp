#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/frame_pacer.h"
#include "app/screen_map.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "game/catch_level.h"
#include "services/pausable_clock.h"
#include "sim/sound_log.h"

namespace {

// ---- the clock on its own --------------------------------------------------

struct ClockStep {
    char op;  // 't' the base clock moves to at, 'p' pause, 'r' resume
    double at;
    double expectMs;  // what the held clock reads after the step
};

struct ClockCase {
    const char* name;
    std::vector<ClockStep> steps;
};

const ClockCase kClockCases[] = {
    {"RunsWithItsBase", {{'t', 100, 100}, {'t', 250, 250}}},
    {"StandsStillWhilePaused", {{'t', 100, 100}, {'p', 0, 100}, {'t', 30100, 100}}},
    {"GoesOnFromWhereItStood", {{'t', 100, 100}, {'p', 0, 100}, {'t', 30100, 100}, {'r', 0, 100}, {'t', 30150, 150}}},
    {"PausesAddUp", {{'t', 10, 10}, {'p', 0, 10}, {'t', 20, 10}, {'r', 0, 10}, {'t', 30, 20}, {'p', 0, 20},
                        {'t', 90, 20}, {'r', 0, 20}, {'t', 100, 30}}},
    {"APauseAgainKeepsTheFirst", {{'t', 10, 10}, {'p', 0, 10}, {'t', 50, 10}, {'p', 0, 10}, {'r', 0, 10}}},
    {"AResumeWhileRunningChangesNothing", {{'t', 10, 10}, {'r', 0, 10}, {'t', 40, 40}}},
};

class PausableClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(PausableClockTest, ReadsItsBaseLessItsPauses)
{
    VirtualClock base;
    PausableClock clock(base);
    for (const auto& s : GetParam().steps) {
        if (s.op == 't')
            base.setMs(s.at);
        else if (s.op == 'p')
            clock.pause();
        else
            clock.resume();
        EXPECT_DOUBLE_EQ(clock.nowMs(), s.expectMs) << s.op << " " << s.at;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, PausableClockTest, testing::ValuesIn(kClockCases),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the app on a held clock -----------------------------------------------

// The app as a browser page runs it: on a clock held while the page is
// hidden, one loop turn per display frame of the base clock.
class HeldAppTest : public testing::Test {
protected:
    VirtualClock base;
    PausableClock clock{base};
    FileAssetReader reader{TABUH_ASSET_DIR};
    AppCore core{clock, reader};
    App& app = core.app();
    FramePacer pacer{app};
    SoundLog sounds{core.audio()};
    double t = 0;

    // Runs the loop for ms of the base clock, a turn every 1/60 s.
    void run(double ms)
    {
        for (const double end = t + ms; t < end;) {
            t += 1000.0 / 60;
            base.setMs(t);
            pacer.turn();
            pacer.drawn();
        }
    }
    // Holds the clock for ms of the base clock, the loop turning as a hidden page's might.
    void hide(double ms)
    {
        clock.pause();
        run(ms);
        clock.resume();
    }
    std::string screen() const { return app.shell().current() ? std::string(app.shell().current()->name) : ""; }
    long plays()
    {
        long n = 0;
        for (const auto& e : sounds.take())
            n += e.op == "play" ? 1 : 0;
        return n;
    }
};

TEST_F(HeldAppTest, TheIntroStandsStillWhileHeld)
{
    run(1000);
    const double at = clock.nowMs();
    hide(10000);
    EXPECT_EQ(screen(), "") << "the intro is 2.55 s long: still playing";
    EXPECT_DOUBLE_EQ(clock.nowMs(), at);
    run(2000);
    EXPECT_EQ(screen(), "MainMenu");
}

// A level held 30 s mid-play goes on as if no time had passed: no notes
// or strokes pile up, the score stays, the level plays on.
TEST_F(HeldAppTest, ALevelHeldGoesOnWhereItStood)
{
    app.runFrames(kIntroFrames);
    t = clock.nowMs();
    base.setMs(t);
    app.tapRole("game");
    app.tapRole("Hard");
    app.tapRole("Icik");
    ASSERT_EQ(core.game().levels().size(), 1u);
    const CatchLevel& level = *core.game().levels()[0];
    run(3000);
    plays();
    const auto notes = level.objects.size();
    const int score = level.score;
    const int timers = app.scheduler().pending();

    hide(30000);
    EXPECT_EQ(plays(), 0) << "nothing sounds while held";
    EXPECT_EQ(level.objects.size(), notes);
    EXPECT_EQ(app.scheduler().pending(), timers);

    run(1000.0 / 60);
    EXPECT_LE(plays(), 1) << "at most the next stroke starts in the first frame back";
    EXPECT_LE(level.objects.size(), notes + 1);
    EXPECT_EQ(level.score, score);
    EXPECT_EQ(level.state(), CatchLevel::State::Playing);
    EXPECT_GE(app.scheduler().pending(), timers - 1);
}

}  // namespace
