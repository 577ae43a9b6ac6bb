#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_pacer.h"
#include "app_fixture.h"
#include "backends/headless/fake_video_backend.h"
#include "pads/play_pad.h"
#include "services/finger_ids.h"
#include "video/video_players.h"

namespace {

// ---- finger ids ------------------------------------------------------------

struct FingerStep {
    char op;  // 'd' down, 'u' up, 'f' find
    std::int64_t pointer;
    std::optional<int> id;  // the answer expected
};

struct FingerCase {
    const char* name;
    std::vector<FingerStep> steps;
    std::size_t downAtEnd;
};

const FingerCase kFingerCases[] = {
    {"OneTouchKeepsItsIdUntilItGoesUp", {{'d', 7, 1}, {'f', 7, 1}, {'u', 7, 1}, {'f', 7, std::nullopt}}, 0},
    {"EachNewTouchGetsANewId", {{'d', 7, 1}, {'u', 7, 1}, {'d', 7, 2}, {'d', 9, 3}}, 2},
    {"TwoTouchesAtOnceAreTwoFingers", {{'d', 100, 1}, {'d', 200, 2}, {'u', 100, 1}, {'f', 200, 2}}, 1},
    {"ADownAgainKeepsTheId", {{'d', 5, 1}, {'d', 5, 1}}, 1},
    {"AnUpOfNoTouchIsNone", {{'u', 3, std::nullopt}, {'d', 3, 1}}, 1},
    {"LargeAndNegativeIdsAreKeys", {{'d', -1, 1}, {'d', INT64_MAX, 2}, {'f', -1, 1}}, 2},
};

class FingerIdsTest : public testing::TestWithParam<FingerCase> {};

TEST_P(FingerIdsTest, MapsPointersToFingers)
{
    FingerIds ids;
    for (const auto& s : GetParam().steps) {
        std::optional<int> got;
        if (s.op == 'd')
            got = ids.down(s.pointer);
        else if (s.op == 'u')
            got = ids.up(s.pointer);
        else
            got = ids.find(s.pointer);
        EXPECT_EQ(got, s.id) << s.op << " " << s.pointer;
    }
    EXPECT_EQ(ids.size(), GetParam().downAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Pointers, FingerIdsTest, testing::ValuesIn(kFingerCases),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the loop's turns on the virtual clock ---------------------------------

class FramePacerTest : public testing::Test {
protected:
    AppFixture f;
    FramePacer pacer{f.app};
};

// The first turn draws even before any frame fell due; the intro then
// draws on every turn that ran a frame and on none that did not.
TEST_F(FramePacerTest, TheIntroIsDrawnOncePerFrame)
{
    EXPECT_TRUE(pacer.turn());
    EXPECT_TRUE(pacer.drawn()) << "the first picture";
    EXPECT_FALSE(pacer.turn()) << "no frame fell due at time 0";
    for (int n = 1; n <= 10; ++n) {
        f.clock.setMs(App::frameTimeMs(n));
        EXPECT_TRUE(pacer.turn()) << n;
        EXPECT_FALSE(pacer.drawn());
        EXPECT_EQ(f.app.framesRun(), n);
        f.clock.setMs(App::frameTimeMs(n) + 5);
        EXPECT_FALSE(pacer.turn()) << "between frames, nothing moved: " << n;
    }
    EXPECT_NEAR(pacer.waitMs(), App::frameTimeMs(11) - f.clock.nowMs(), 1e-9);
}

// A still menu is not drawn again until input comes or the screen
// changes; it then sleeps long.
TEST_F(FramePacerTest, AStillMenuIsDrawnOnlyAfterInput)
{
    f.finishIntro();
    f.clock.setMs(App::frameTimeMs(kIntroFrames));
    ASSERT_EQ(f.screen(), "MainMenu");
    ASSERT_TRUE(pacer.turn());
    pacer.drawn();
    double t = f.clock.nowMs();
    for (int i = 1; i <= 30; ++i) {
        f.clock.setMs(t += 1000.0 / 60);
        EXPECT_FALSE(pacer.turn()) << i;
    }
    EXPECT_DOUBLE_EQ(pacer.waitMs(), RedrawPolicy::kIdleWakeMs);
    pacer.noteEvent();
    f.clock.setMs(t += 1000.0 / 60);
    EXPECT_TRUE(pacer.turn()) << "input is shown on the next frame";
    pacer.drawn();
    ASSERT_TRUE(f.app.tapRole("game"));
    f.clock.setMs(t += 1000.0 / 60);
    EXPECT_TRUE(pacer.turn()) << "a new screen is drawn";
    EXPECT_EQ(f.screen(), "GameMenu");
}

// A stall longer than kStallMs skips the frames it missed, while the
// timers still run: the app's clock goes on, its frame count does not
// jump back to catch up.
TEST_F(FramePacerTest, AStallSkipsTheFramesItMissed)
{
    struct Case {
        double stallMs;
        int introFrame;  // frames the turn after the stall ran (the intro shows one each)
        long framesRun;  // frames counted, the skipped ones included
    };
    const Case cases[] = {{100, 6, 6}, {250, 15, 15}, {1000, 16, 60}, {2000, 16, 120}};
    for (const auto& c : cases) {
        AppFixture g;
        FramePacer p(g.app);
        g.clock.setMs(c.stallMs);
        EXPECT_TRUE(p.turn());
        EXPECT_EQ(g.app.introFrame(), c.introFrame) << c.stallMs;
        EXPECT_EQ(g.app.framesRun(), c.framesRun) << c.stallMs;
    }
}

// A lesson is drawn for its own pictures (30 a second), not at every
// display frame, and not at all while it stands still, paused or ended:
// the loop then sleeps long, as on a still menu.
TEST(FramePacerVideo, ALessonIsDrawnForItsPicturesAndNotWhileStill)
{
    AppFixture f;
    FakeVideoBackend fake(f.clock);
    VideoPlayers players(fake, f.clock, std::string(TABUH_ASSET_DIR) + "/videos");
    f.app.setVideoHost(&players);
    f.finishIntro();
    for (const char* role : {"videos", "next", "Tam"})
        ASSERT_TRUE(f.app.tapRole(role)) << role;
    FramePacer pacer(f.app);
    double t = f.clock.nowMs();
    // Runs display frames for a while; the draws made, each fetching the picture as a painter does.
    auto drawsIn = [&](double ms) {
        int draws = 0;
        for (const double end = t + ms; t + 1000.0 / 60 <= end;) {
            f.clock.setMs(t += 1000.0 / 60);
            if (pacer.turn()) {
                pacer.drawn();
                fake.frame(560, 315);
                ++draws;
            }
        }
        return draws;
    };
    drawsIn(1000);
    const int playing = drawsIn(2000);
    EXPECT_GE(playing, 55) << "every picture of the video is drawn";
    EXPECT_LE(playing, 65) << "but not every display frame";
    struct Still {
        const char* what;
        const char* key;
    };
    for (const Still& s : {Still{"paused", "Space"}, Still{"ended", "End"}}) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(f.app.keyDown(s.key));
        pacer.noteEvent();
        drawsIn(VideoPlayers::kSettleMs + 100);
        EXPECT_EQ(drawsIn(10000), 0);
        EXPECT_DOUBLE_EQ(pacer.waitMs(), RedrawPolicy::kIdleWakeMs) << "nothing to wake for";
    }
    f.app.setVideoHost(nullptr);
}

// Whether the loop wakes for every display frame, through a visit: the
// intro moves; a still menu waits for input; input is shown on the next
// frame; a struck pad moves while its press shows and once more as it
// comes to rest; a level moves while it runs. A loop that asks for frames only
// while this holds (the browser's) sleeps through everything else.
TEST_F(FramePacerTest, WantsFramesOnlyWhileThePictureMovesOrInputWaits)
{
    double t = 0;
    double struck = 0;
    const auto drawAt = [&](double ms) {
        f.clock.setMs(t = ms);
        if (pacer.turn())
            pacer.drawn();
    };
    const auto pad = [&](bool down) {
        const auto r = f.app.buttonRect("Rebana_tak");
        ASSERT_TRUE(r);
        pacer.noteEvent();
        if (down)
            f.app.pointerDown(1, r->x + r->w / 2, r->y + r->h / 2);
        else
            f.app.pointerUp(1, r->x + r->w / 2, r->y + r->h / 2);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool wants;
    };
    const Step steps[] = {
        {"the intro, before its first picture", [] {}, true},
        {"the intro, drawn", [&] { drawAt(App::frameTimeMs(3)); }, true},
        {"the main menu, drawn",
            [&] {
                f.finishIntro();
                drawAt(App::frameTimeMs(f.app.framesRun() + 1));
            },
            false},
        {"the menu, still a second later", [&] { drawAt(t + 1000); }, false},
        {"a touch not yet shown", [&] { pacer.noteEvent(); }, true},
        {"the touch, shown", [&] { drawAt(t + 17); }, false},
        {"the pad screen, shown",
            [&] {
                pacer.noteEvent();
                f.app.showScreen("RebanaPadsA");
                drawAt(t + 17);
            },
            false},
        {"a pad struck",
            [&] {
                pad(true);
                pad(false);
                struck = t;
            },
            true},
        {"its press, drawn", [&] { drawAt(t + 17); }, true},
        {"its press, near its end", [&] { drawAt(struck + kPadPressMs - 1); }, true},
        {"its press, over but not yet drawn", [&] { f.clock.setMs(t = struck + kPadPressMs); }, true},
        {"the pad at rest, drawn", [&] { drawAt(t + 17); }, false},
        {"the pad screen, still", [&] { drawAt(t + 500); }, false},
        {"a level, started",
            [&] {
                pacer.noteEvent();
                f.app.showScreen("Easy_D_Icik");
                drawAt(t + 17);
            },
            true},
        {"the level, a second on", [&] { drawAt(t + 1000); }, true},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(pacer.wantsFrames(), s.wants) << s.what;
        if (!s.wants) {
            EXPECT_GT(pacer.waitMs(), 1000.0 / 60) << s.what << ": sleeps longer than a frame";
        }
    }
}

}  // namespace
