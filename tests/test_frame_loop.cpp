#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "app_fixture.h"
#include "frontends/sdl/frame_loop.h"
#include "sdl_events.h"

namespace {

using namespace sdl_events;

// The loop on SDL's event queue (no window: events are pushed by hand) and
// the app on its virtual clock. Every test queues its events before the
// loop looks, or has the picture's show queue the next ones, so the loop
// never waits on the wall clock.
class FrameLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_ResetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        push(windowEvent(SDL_WINDOWEVENT_EXPOSED));  // as a new window's first event
    }
    void TearDown() override { SDL_Quit(); }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // A mouse click at a stage position, in the HiDPI window's coordinates.
    static void click(double x, double y)
    {
        push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, int(x / 2), int(y / 2)));
        push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, int(x / 2), int(y / 2)));
    }
    void clickRole(const char* role)
    {
        const auto r = f.app.buttonRect(role);
        ASSERT_TRUE(r) << role;
        click(r->x + r->w / 2, r->y + r->h / 2);
    }
    static bool backTrapped()
    {
        const char* h = SDL_GetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON);
        return h && std::string(h) == "1";
    }

    // Runs the loop on a 400 x 240 window with 800 x 480 pixels; `then`
    // runs after each picture is shown.
    void run(std::function<void()> then = {})
    {
        FrameLoop loop(f.app, InputTranslator(true));
        FrameLoop::Display d;
        d.pointerMapping = [] { return PointerMapping(400, 240, 800, 480); };
        d.show = [&] {
            ++shown;
            EXPECT_EQ(firstShown, shown == 1 ? 0 : 1) << "the first picture's hook runs after it, once";
            if (then)
                then();
        };
        d.firstShown = [&] { ++firstShown; };
        loop.run(d);
    }

    AppFixture f;
    int shown = 0, firstShown = 0;
};

TEST_F(FrameLoopTest, TheWindowsCloseEndsItBeforeAnotherPicture)
{
    push(event(SDL_QUIT));
    run();
    EXPECT_TRUE(f.app.quitRequested());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(firstShown, 0);
}

// Back during the intro is not consumed: the app ends, and the platform's
// Back key was never trapped.
TEST_F(FrameLoopTest, BackDuringTheIntroEndsTheApp)
{
    push(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    run();
    EXPECT_TRUE(f.app.quitRequested());
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(backTrapped());
}

// After the intro Back is consumed and the Back key trapped; the picture
// is shown once, with its hook, and the loop runs until the window closes.
TEST_F(FrameLoopTest, BackAfterTheIntroIsConsumed)
{
    f.finishIntro();
    push(key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK));
    run([] { push(event(SDL_QUIT)); });
    EXPECT_EQ(f.screen(), "MainMenu");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(firstShown, 1);
    EXPECT_TRUE(backTrapped());
}

// Clicks are mapped from the HiDPI window to the stage and reach the
// menu's buttons, by the path a finger takes.
TEST_F(FrameLoopTest, ClicksReachTheButtons)
{
    f.finishIntro();
    clickRole("game");
    run([] { push(event(SDL_QUIT)); });
    EXPECT_EQ(f.screen(), "GameMenu");
    EXPECT_EQ(shown, 1);
}

// The exit button, then the confirmation's quit, ends the loop by the
// app's own exit: no further picture is drawn.
TEST_F(FrameLoopTest, ExitThenQuitEndsTheLoop)
{
    f.finishIntro();
    clickRole("exit");
    run([&] {
        if (shown == 1) {
            ASSERT_EQ(f.screen(), "ExitConfirm");
            clickRole("quit");
        }
    });
    EXPECT_TRUE(f.app.quitRequested());
    EXPECT_EQ(shown, 1);
}

// A picture that cannot be drawn ends the loop with its error.
TEST_F(FrameLoopTest, ADrawingErrorEndsTheLoop)
{
    FrameLoop loop(f.app, InputTranslator(true));
    FrameLoop::Display d;
    d.pointerMapping = [] { return PointerMapping(800, 480, 800, 480); };
    d.show = [] { throw std::runtime_error("cannot decode bg_info.png"); };
    d.firstShown = [&] { ++firstShown; };
    EXPECT_THROW(loop.run(d), std::runtime_error);
    EXPECT_EQ(firstShown, 0);
}

// The intro moves by itself: every display frame on the app's clock is run
// and drawn, one picture a frame.
TEST_F(FrameLoopTest, TheIntroIsDrawnOnEveryFrame)
{
    run([&] {
        EXPECT_EQ(f.app.framesRun(), shown - 1);
        if (shown == 20)
            push(event(SDL_QUIT));
        else
            f.clock.setMs(App::frameTimeMs(shown));
    });
    EXPECT_EQ(f.app.framesRun(), 19);
    EXPECT_EQ(f.app.introFrame(), 19);
}

// A stalled app (here: a second between two frames) skips the frames that
// fell due more than a quarter second ago instead of running them all.
TEST_F(FrameLoopTest, AStallSkipsTheFramesLongOverdue)
{
    long introBefore = 0;
    run([&] {
        switch (shown) {
        case 1:
            f.clock.setMs(App::frameTimeMs(1));
            break;
        case 2:
            ASSERT_EQ(f.app.framesRun(), 1);
            introBefore = *f.app.introFrame();
            f.clock.setMs(f.clock.nowMs() + 1005);
            break;
        default:
            push(event(SDL_QUIT));
        }
    });
    // 60 frames fell due in the second; those of its last 250 ms (15, and
    // the one on the edge) run.
    EXPECT_EQ(*f.app.introFrame() - introBefore, 16);
    EXPECT_EQ(f.app.framesRun(), 1 + 60);
}

}  // namespace

// A wait is never cut short of the time asked for: the loop would wake
// before the frame is due and look for events again and again until it is.
TEST(FrameLoopWait, WaitsAtLeastAsLongAsAskedInWholeMs)
{
    EXPECT_EQ(FrameLoop::timeoutMs(0), 0) << "only look";
    EXPECT_EQ(FrameLoop::timeoutMs(0.4), 0) << "only look";
    EXPECT_EQ(FrameLoop::timeoutMs(0.6), 1);
    EXPECT_EQ(FrameLoop::timeoutMs(1.2), 2);
    EXPECT_EQ(FrameLoop::timeoutMs(16.0), 16);
    EXPECT_EQ(FrameLoop::timeoutMs(16.4), 17);
}
