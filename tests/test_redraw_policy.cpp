#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/redraw_policy.h"

namespace {

// ---- sleeps ----------------------------------------------------------------

struct WaitCase {
    const char* name;
    double now, nextFrame;
    std::optional<double> nextTimer;
    bool animating, eventSinceDraw;
    double wait;
    bool movingDrawn = false;  // the last picture drawn was moving
};

const WaitCase kWaits[] = {
    {"MovingWakesForTheNextFrame", 100, 100 + 50.0 / 3, std::nullopt, true, false, 50.0 / 3},
    {"StillSleepsLong", 100, 116, std::nullopt, false, false, RedrawPolicy::kIdleWakeMs},
    {"StillWakesForATimer", 100, 116, 300.0, false, false, 200},
    {"StillSleepsLongPastAFarTimer", 100, 116, 5000.0, false, false, RedrawPolicy::kIdleWakeMs},
    {"InputToShowWakesForTheNextFrame", 100, 116, std::nullopt, false, true, 16},
    {"ATimerBeforeTheFrameComesFirst", 100, 116, 104.0, true, false, 4},
    {"AFrameBeforeTheTimerComesFirst", 100, 116, 130.0, true, false, 16},
    {"AnOverdueFrameIsNoWait", 100, 90, std::nullopt, true, false, 0},
    {"AnOverdueTimerIsNoWait", 100, 116, 50.0, false, false, 0},
    {"ATimerDueNowIsNoWait", 100, 116, 100.0, false, false, 0},
    // Motion that has just stopped is drawn at rest on the next frame.
    {"JustStoppedWakesForTheNextFrame", 100, 116, std::nullopt, false, false, 16, true},
};

class RedrawPolicyWait : public testing::TestWithParam<WaitCase> {};

TEST_P(RedrawPolicyWait, SleepsUntilSomethingCanChange)
{
    const auto& c = GetParam();
    RedrawPolicy p;
    p.drawn(1, c.movingDrawn);
    if (c.eventSinceDraw)
        p.noteEvent();
    EXPECT_NEAR(p.waitMs(c.now, c.nextFrame, c.nextTimer, c.animating), c.wait, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, RedrawPolicyWait, testing::ValuesIn(kWaits),
    [](const auto& info) { return std::string(info.param.name); });

// A drawn picture has shown the input before it: the loop sleeps long again.
TEST(RedrawPolicy, DrawingShowsTheInputSoFar)
{
    RedrawPolicy p;
    p.drawn(1, false);
    p.noteEvent();
    EXPECT_NEAR(p.waitMs(0, 16, std::nullopt, false), 16, 1e-9);
    p.drawn(1, false);
    EXPECT_NEAR(p.waitMs(0, 16, std::nullopt, false), RedrawPolicy::kIdleWakeMs, 1e-9);
}

// ---- redraws ---------------------------------------------------------------

// One wake of the loop: what happened before the question, and its answer.
struct Wake {
    bool event;   // an event came in
    long frames;  // display frames the logic ran
    bool animating;
    long entries;  // screen entries so far
    bool draw;     // expected: whether to draw (and then the picture is drawn)
};

struct DrawCase {
    const char* name;
    std::vector<Wake> wakes;
};

const DrawCase kDraws[] = {
    // The first picture is drawn whatever happened, even with no frame run.
    {"TheFirstPictureAlways", {{false, 0, false, 0, true}, {false, 0, false, 0, false}}},
    {"TheFirstPictureWhileMoving", {{false, 0, true, 0, true}, {false, 1, true, 0, true}}},
    // A still menu is drawn once.
    {"AStillMenuOnce", {{false, 0, false, 1, true}, {false, 1, false, 1, false}, {false, 30, false, 1, false}}},
    // What moves by itself is drawn on every frame, and only on a frame.
    {"MovingOnEveryFrame",
        {{false, 1, true, 1, true}, {false, 1, true, 1, true}, {false, 0, true, 1, false}, {false, 2, true, 1, true}}},
    // Input is shown on the next frame, not before it, and then once.
    {"InputOnTheNextFrame", {{false, 1, false, 1, true}, {true, 0, false, 1, false}, {false, 1, false, 1, true},
                                {false, 1, false, 1, false}}},
    {"InputAfterAFrame", {{false, 1, false, 1, true}, {true, 1, false, 1, true}, {false, 1, false, 1, false}}},
    // A new screen (a timer's or a tap's) is drawn on the next frame.
    {"ANewScreen", {{false, 1, false, 1, true}, {false, 0, false, 2, false}, {false, 1, false, 2, true},
                       {false, 1, false, 2, false}}},
    // Motion that stops is drawn once more, as it came to rest, then left.
    {"MotionThatStops", {{false, 1, true, 1, true}, {false, 0, false, 1, false}, {false, 1, false, 1, true},
                            {false, 1, false, 1, false}}},
};

class RedrawPolicyDraw : public testing::TestWithParam<DrawCase> {};

TEST_P(RedrawPolicyDraw, DrawsOnlyWhatChanged)
{
    RedrawPolicy p;
    EXPECT_FALSE(p.drawnOnce());
    int i = 0;
    for (const Wake& w : GetParam().wakes) {
        SCOPED_TRACE("wake " + std::to_string(i++));
        if (w.event)
            p.noteEvent();
        EXPECT_EQ(p.shouldDraw(w.frames, w.animating, w.entries), w.draw);
        if (w.draw) {
            p.drawn(w.entries, w.animating);
            EXPECT_TRUE(p.drawnOnce());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, RedrawPolicyDraw, testing::ValuesIn(kDraws),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
