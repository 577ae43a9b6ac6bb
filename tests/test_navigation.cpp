/*
 * Checks how a tap, a screen change or a Back press travels through the shell, at two levels. The
 * ScreenMap and Shell tests drive a bare Shell by button role and compare the hook calls it makes,
 * in order, with the seed tables or with literal lists. The Intro and Navigation tests run the
 * whole app through AppFixture, where time moves only when a test runs frames or advances the
 * clock, so frame counts and times can be compared exactly. Recorded calls and sounds pile up, so
 * tests clear or take them before the step they measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/screen_map.h"
#include "app/shell.h"
#include "app_fixture.h"
#include "seed_tables.h"

namespace {

// Records what the shell asks of the rest of the app.
struct RecordingHooks : ShellHooks {
    std::vector<std::string> calls;
    // Kept apart from calls, so tests that compare the whole calls list need not name the
    // announcements.
    std::vector<std::string> entered;  // every screen that became the current one, in order
    void enteredScreen(const ScreenDef& s) override { entered.push_back(std::string(s.name)); }
    void leaveScreen(const ScreenDef& s) override { calls.push_back("leave " + std::string(s.name)); }
    void setUpVideoPlayer(const ScreenDef& s) override { calls.push_back("video " + std::string(s.name)); }
    void createLevel(std::string_view id) override { calls.push_back("level " + std::string(id)); }
    void playPad(std::string_view sound) override { calls.push_back("play " + std::string(sound)); }
    void quitApp() override { calls.push_back("quit"); }
};

bool has(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Every button of the tables, tapped on a fresh shell: a pad plays its
// stroke and a quit button quits, both leaving the screen as it is; any
// other button shows its screen and runs that screen's entry actions.
TEST(ScreenMap, EveryButtonLeadsWhereTheTableSays)
{
    // Screens whose entry must set up a video player; targets outside this list must not trigger
    // that hook.
    const auto players = seed::playerScreens();
    for (const auto& b : seed::buttons()) {
        SCOPED_TRACE(b.screen + " / " + b.role);
        RecordingHooks hooks;
        Shell shell(hooks);
        shell.showScreen(b.screen);
        // Drops what showing the start screen recorded, so the lists below hold the tap's effects
        // alone.
        hooks.calls.clear();
        ASSERT_TRUE(shell.activate(b.role));
        switch (b.action) {
        case seed::Action::Play:
            // The whole list is compared, so a stray leave or entry call fails here as well as a
            // wrong sound.
            EXPECT_EQ(hooks.calls, std::vector<std::string>{"play " + b.target});
            EXPECT_EQ(shell.current()->name, b.screen);
            break;
        case seed::Action::Quit:
            EXPECT_EQ(hooks.calls, std::vector<std::string>{"quit"});
            EXPECT_EQ(shell.current()->name, b.screen);
            break;
        case seed::Action::Show: {
            EXPECT_EQ(shell.current()->name, b.target);
            const bool isLevel = std::any_of(seed::levelScreens().begin(), seed::levelScreens().end(),
                [&](const auto& l) { return l.level == b.target; });
            // Compared as two booleans, so a level created for a target that is no level fails
            // just like a missing one.
            EXPECT_EQ(has(hooks.calls, "level " + b.target), isLevel);
            EXPECT_EQ(has(hooks.calls, "video " + b.target), has(players, b.target));
            // Null when the table gives the target no Back action; the registry is then left
            // unchecked. Otherwise the last registered entry must belong to the target.
            const seed::BackAction* back = seed::backActionOf(b.target);
            if (back) {
                EXPECT_EQ(shell.backRegistry().actions().back().owner, b.target);
                EXPECT_EQ(shell.backRegistry().actions().back().target, back->target);
            }
            break;
        }
        }
    }
}

TEST(ScreenMap, EntryActionsRunInTheirFixedOrder)
{
    RecordingHooks hooks;
    Shell shell(hooks);
    shell.showScreen("MediumMenu");
    hooks.calls.clear();
    shell.activate("Marawis");
    // The old screen is left before the new one's entry actions run, and exact list equality pins
    // that order.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"leave MediumMenu", "video MediumMarawisChoice"}));
    hooks.calls.clear();
    shell.activate("pattern 2");
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"leave MediumMarawisChoice", "level Medium_Marawis2"}));
    // The level screen's Back action is registered after its level is created.
    EXPECT_EQ(shell.backRegistry().actions().back().owner, "Medium_Marawis2");
    EXPECT_EQ(shell.backRegistry().actions().back().target, "MediumMenu");
}

TEST(Shell, EveryScreenShownIsAnnouncedOnceEvenWithoutEntryActions)
{
    // The players get ready on this, so inert and repeated screens count too.
    RecordingHooks hooks;
    Shell shell(hooks);
    for (const char* name : {"MainMenu", "VideoIntro", "EnsemblePageB", "InertPadsB", "InertPadsB", "TamVideo"})
        shell.showScreen(name);
    EXPECT_EQ(hooks.entered,
        (std::vector<std::string>{"MainMenu", "VideoIntro", "EnsemblePageB", "InertPadsB", "InertPadsB", "TamVideo"}));
}

// If each showing added another handler to the button, five entries would give five "play Ser"
// calls for one tap.
TEST(Shell, ATapRunsItsActionOnceHoweverOftenTheScreenWasEntered)
{
    RecordingHooks hooks;
    Shell shell(hooks);
    for (int i = 0; i < 5; ++i)
        shell.showScreen("TamborinPadsB");
    hooks.calls.clear();
    shell.activate("Ser");
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"play Ser"}));
}

TEST(Shell, InertPadsBShowsButNoneOfItsButtonsActs)
{
    RecordingHooks hooks;
    Shell shell(hooks);
    shell.showScreen("EnsemblePageB");
    // Counted before the inert screen is entered, so the comparison at the end covers both its
    // entry and the three taps.
    const auto before = shell.backRegistry().actions().size();
    shell.activate("fifth instrument");
    ASSERT_EQ(shell.current()->name, "InertPadsB");
    hooks.calls.clear();
    for (const char* role : {"page A", "page B", "page C"}) {
        // The result is true although nothing happens, so it cannot be read as a sign that an
        // action ran.
        EXPECT_TRUE(shell.activate(role));
        EXPECT_EQ(shell.current()->name, "InertPadsB");
    }
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_EQ(shell.backRegistry().actions().size(), before);
}

TEST(Shell, ShowingTheCurrentScreenRunsItsEntryActionsAgain)
{
    RecordingHooks hooks;
    Shell shell(hooks);
    shell.showScreen("RebanaVideo");
    shell.showScreen("RebanaVideo");
    // The first showing has no earlier screen to leave. The second leaves the screen and enters it
    // again, which makes three calls.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"video RebanaVideo", "leave RebanaVideo", "video RebanaVideo"}));
}

// ---- the whole app on the virtual clock --------------------------------

TEST(Intro, ShowsExactly153FramesThenTheMainMenuOnce)
{
    AppFixture f;
    // The number is already 1 before a frame has run, yet 152 after 152 frames, so it is not
    // simply the frames run plus one.
    EXPECT_EQ(f.app.introFrame(), 1);
    f.app.runFrames(152);
    EXPECT_EQ(f.app.introFrame(), 152);
    EXPECT_EQ(f.screen(), "");
    EXPECT_TRUE(f.backList().empty());
    // Frame 153 both empties the intro frame and shows the menu, with no blank frame between them.
    f.app.runFrames(1);
    EXPECT_FALSE(f.app.introFrame().has_value());
    EXPECT_EQ(f.screen(), "MainMenu");
    // 153 frames at 60 per second: 153 * 1000 / 60 = 2550 ms.
    EXPECT_DOUBLE_EQ(f.app.clock().nowMs(), 2550.0);
    EXPECT_EQ(f.backList(), (std::vector<std::string>{"MainMenu"}));
    // Nothing advances by itself afterwards.
    f.app.advanceTo(10 * 60 * 1000.0);
    EXPECT_EQ(f.screen(), "MainMenu");
    EXPECT_EQ(f.app.shell().entries(), 1);
}

TEST(Intro, TapsDuringItChangeNothing)
{
    AppFixture f;
    f.app.runFrames(50);
    // Steps of 37 and 41 give 22 columns and 12 rows, 264 taps in all, with no frame run between
    // them.
    for (double x = 0; x < 800; x += 37)
        for (double y = 0; y < 480; y += 41) {
            f.app.pointerDown(0, x, y);
            f.app.pointerUp(0, x, y);
        }
    EXPECT_FALSE(f.app.tapRole("game"));
    // 50 + 102 = 152, the last intro frame: the taps neither shortened nor prolonged the intro.
    f.app.runFrames(102);
    EXPECT_EQ(f.app.introFrame(), 152);
    f.app.runFrames(1);
    EXPECT_EQ(f.screen(), "MainMenu");
    EXPECT_EQ(f.app.shell().entries(), 1);
}

TEST(Intro, ABackPressDuringItIsNotConsumedAndEndsTheApp)
{
    AppFixture f;
    f.app.runFrames(10);
    // False means the app did not consume the press; the quit request is set all the same.
    EXPECT_FALSE(f.app.backKey());
    EXPECT_TRUE(f.app.quitRequested());
}

TEST(Navigation, AFingerTapFiresOnReleaseInsideTheSameButton)
{
    AppFixture f;
    f.finishIntro();
    // Button rectangles are looked up on the current screen, so the intro must be over first.
    const Rect game = *f.app.buttonRect("game");
    const Rect info = *f.app.buttonRect("info");
    // Pressed on one button, released on another: nothing.
    f.app.pointerDown(1, game.x + 5, game.y + 5);
    f.app.pointerUp(1, info.x + 5, info.y + 5);
    EXPECT_EQ(f.screen(), "MainMenu");
    // Pressed and still held: nothing yet; released inside: it fires.
    f.app.pointerDown(1, game.x + 5, game.y + 5);
    EXPECT_EQ(f.screen(), "MainMenu");
    // Released near the corner opposite the press: the finger may move as long as it ends inside
    // the same button.
    f.app.pointerUp(1, game.x + game.w - 5, game.y + game.h - 5);
    EXPECT_EQ(f.screen(), "GameMenu");
}

TEST(Navigation, TwoFingersTapOnTheirOwn)
{
    AppFixture f;
    f.finishIntro();
    f.app.tapRole("ensembles");
    f.app.tapRole("next");
    f.app.tapRole("page A");
    f.app.tapRole("Tamborin");
    ASSERT_EQ(f.screen(), "TamborinPadsA");
    // Empties the sound log, so the two events counted below can only come from the pads.
    f.sounds.take();
    const Rect cik = *f.app.buttonRect("Cik");
    const Rect ser = *f.app.buttonRect("Ser");
    // Pads sound on touch-down, each finger on its own.
    f.app.pointerDown(1, cik.x + cik.w / 2, cik.y + cik.h / 2);
    // The second finger lands while the first is still down, and both strokes must arrive in touch
    // order.
    f.app.pointerDown(2, ser.x + ser.w / 2, ser.y + ser.h / 2);
    const auto events = f.sounds.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Cik");
    EXPECT_EQ(events[1].name, "Ser");
    f.app.pointerUp(1, cik.x + 1, cik.y + 1);
    f.app.pointerUp(2, ser.x + 1, ser.y + 1);
    // The earlier take removed both strokes, so an empty log shows that lifting a finger does not
    // play the pad again.
    EXPECT_TRUE(f.sounds.take().empty());
}

TEST(Navigation, QuitEndsTheAppAtOnceEvenWithALevelRunning)
{
    AppFixture f;
    f.finishIntro();
    for (const char* role : {"game", "Easy", "Icik"})
        f.app.tapRole(role);
    f.app.backKey();
    f.app.tapRole("back");
    f.app.tapRole("home");
    f.app.tapRole("exit");
    ASSERT_EQ(f.screen(), "ExitConfirm");
    f.app.tapRole("cancel");
    ASSERT_EQ(f.screen(), "MainMenu");
    f.app.tapRole("exit");
    f.app.tapRole("quit");
    EXPECT_TRUE(f.app.quitRequested());
    // Read after the quit request: the ten frames asked for next must not raise the count.
    const long frames = f.app.framesRun();
    f.app.runFrames(10);
    EXPECT_EQ(f.app.framesRun(), frames);
}

}  // namespace
