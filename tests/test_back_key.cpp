/*
 * Checks what the Back key does as screens are visited, first with written scripts and then
 * against a small independent model. Showing a screen that has a Back action adds it once to a
 * list, and a Back press runs the listed actions from the oldest on, so the last one with a target
 * decides the screen. The random test sends the same taps and presses to the app and the model and
 * compares screen and list after each step. The intro must be finished before any input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "seed_tables.h"

namespace {

// One Back-key case from a fresh start on the main menu: a script of taps
// (a role) and Back presses ("<back>"), each followed by the screen it must
// leave shown.
struct BackCase {
    const char* name;
    // Pairs of an input and the screen expected after it. They run in order on one app, so a
    // step's result depends on the earlier visits as well as on the current screen.
    std::vector<std::pair<std::string, std::string>> steps;
};

const std::string B = "<back>";

class BackKey : public testing::TestWithParam<BackCase> {};

TEST_P(BackKey, LeavesTheExpectedScreen)
{
    AppFixture f;
    f.finishIntro();
    int i = 0;
    for (const auto& [step, expect] : GetParam().steps) {
        // Back must report the key as handled even where the screen stays the same. A tap that
        // finds no button ends the test, as the later steps assume the screen it leads to.
        if (step == B)
            EXPECT_TRUE(f.app.backKey());
        else
            ASSERT_TRUE(f.app.tapRole(step)) << step;
        EXPECT_EQ(f.screen(), expect) << "step " << i << " (" << step << ")";
        // No script may end the app, not even Back on the main menu or on the exit question.
        EXPECT_FALSE(f.app.quitRequested());
        ++i;
    }
}

// In LevelToTierMenu, the visited level's action leads to EasyMenu and the one added later by
// MediumMenu leads to GameMenu. Back runs both in that order, so from then on it ends on GameMenu,
// even when pressed inside the level.
INSTANTIATE_TEST_SUITE_P(Cases, BackKey,
    testing::Values(BackCase{"OnMainMenu", {{B, "MainMenu"}, {B, "MainMenu"}}},
        BackCase{"GameMenuStays", {{"game", "GameMenu"}, {B, "GameMenu"}}},
        BackCase{"ExitConfirmStays", {{"exit", "ExitConfirm"}, {B, "ExitConfirm"}}},
        BackCase{"LevelToTierMenu",
            {{"game", "GameMenu"}, {"Easy", "EasyMenu"}, {"Icik", "Easy_D_Icik"}, {B, "EasyMenu"}, {B, "EasyMenu"},
                {"back", "GameMenu"}, {B, "EasyMenu"},
                // continuing: the level's action keeps its old place ahead of MediumMenu's
                {"back", "GameMenu"}, {"Medium", "MediumMenu"}, {B, "GameMenu"}, {B, "GameMenu"}, {"Easy", "EasyMenu"},
                {"Icik", "Easy_D_Icik"}, {B, "GameMenu"}}},
        BackCase{"HardLevelThenHome",
            {{"game", "GameMenu"}, {"Hard", "HardMenu"}, {"Tam", "Hard_Tam1"}, {B, "HardMenu"}, {"back", "GameMenu"},
                {"home", "MainMenu"}, {B, "HardMenu"}}},
        BackCase{"InfoPages", {{"info", "InfoMenu"}, {"page 1", "InfoPage1"}, {B, "InfoMenu"}, {B, "InfoMenu"},
                                  {"home", "MainMenu"}, {B, "InfoMenu"}}},
        BackCase{"InertPadsB", {{"ensembles", "EnsembleIntro"}, {"next", "EnsembleMenu"}, {"page B", "EnsemblePageB"},
                                   {"fifth instrument", "InertPadsB"}, {"page A", "InertPadsB"}, {B, "MainMenu"}}},
        BackCase{"VideoScreen",
            {{"videos", "VideoIntro"}, {"next", "VideoMenu"}, {"Rebana", "RebanaVideo"}, {B, "MainMenu"}}},
        BackCase{"PadScreenRunsEarlierActions",
            {{"ensembles", "EnsembleIntro"}, {"next", "EnsembleMenu"}, {"page C", "EnsemblePageC"},
                {"Icik", "IcikPadsC"}, {"page A", "EnsemblePageA"}, {B, "MainMenu"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackKeyRegistry, AnActionIsAddedOnceAndKeepsItsPlace)
{
    AppFixture f;
    f.finishIntro();
    for (const char* role : {"info", "page 2", "back", "page 1", "back", "home", "info"})
        f.app.tapRole(role);
    // InfoMenu is shown again after each page but is listed once, and InfoPage2 stays ahead of
    // InfoPage1 because it was visited first.
    EXPECT_EQ(f.backList(), (std::vector<std::string>{"MainMenu", "InfoMenu", "InfoPage2", "InfoPage1"}));
    f.app.backKey();
    EXPECT_EQ(f.screen(), "InfoMenu");
    // The press itself shows screens too, and those must not be listed a second time.
    EXPECT_EQ(f.backList().size(), 4u);
}

TEST(BackKeyRegistry, OtherKeysDoNothing)
{
    AppFixture f;
    f.finishIntro();
    f.app.tapRole("game");
    // Back has its own entry point, so even a key named "AC Back" is refused here.
    for (const char* key : {"Escape", "Space", "A", "Return", "AC Back"})
        EXPECT_FALSE(f.app.keyDown(key));
    EXPECT_EQ(f.screen(), "GameMenu");
    EXPECT_EQ(f.backList(), (std::vector<std::string>{"MainMenu"}));
}

// ---- differential: random taps and Back presses against a small model ----

// An independent model of the shell: screens, the Back list and a press.
class ShellModel {
public:
    ShellModel()
    {
        // Only buttons that show a screen become moves, keyed by screen and role, such as
        // "MainMenu|game" for GameMenu. A tap on any other button finds no move and leaves the
        // model unchanged.
        for (const auto& b : seed::buttons())
            if (b.action == seed::Action::Show)
                moves_[b.screen + "|" + b.role] = b.target;
        // Entering the main menu also lists its Back action, which matches the app's list once the
        // intro is over.
        enter("MainMenu");
    }
    void tap(const std::string& role)
    {
        // On this screen taps lead nowhere, even for roles that would have a move; only Back
        // leaves it.
        if (screen_ == seed::kInertPadScreen)
            return;
        auto it = moves_.find(screen_ + "|" + role);
        if (it != moves_.end())
            enter(it->second);
    }
    void back()
    {
        // Entering a target may append to the list, which would invalidate a loop running over it.
        // The copy also keeps an action added during this press from running before the next one.
        const auto snapshot = list_;
        for (const auto& owner : snapshot) {
            // An owner with an empty target holds a place in the list but moves nowhere.
            const std::string& target = seed::backActionOf(owner)->target;
            if (!target.empty())
                enter(target);
        }
    }
    const std::string& screen() const { return screen_; }
    const std::vector<std::string>& list() const { return list_; }

private:
    void enter(const std::string& s)
    {
        screen_ = s;
        // A screen already listed keeps its first place. Moving it to the end would change which
        // action runs last, and so where Back leads.
        if (seed::backActionOf(s) && std::find(list_.begin(), list_.end(), s) == list_.end())
            list_.push_back(s);
    }
    std::map<std::string, std::string> moves_;
    std::string screen_;
    std::vector<std::string> list_;
};

TEST(BackKeyDifferential, RandomTapsAndBackPressesMatchTheModel)
{
    // Fixed seeds repeat the same inputs on each run, so the seed and step in a failure are enough
    // to reproduce it.
    for (unsigned rngSeed : {1u, 2u, 3u, 4u}) {
        AppFixture f;
        f.finishIntro();
        ShellModel model;
        std::mt19937 rng(rngSeed);
        for (int step = 0; step < 1500; ++step) {
            const ScreenDef* cur = f.app.shell().current();
            std::vector<std::string> roles;
            // Quit buttons are left out because the model has no notion of the app ending.
            for (const auto& b : cur->buttons)
                if (b.kind != ActionKind::Quit)
                    roles.push_back(std::string(b.role));
            // Back is pressed on about a quarter of the steps, and whenever there is nothing to
            // tap, which also avoids a modulo by zero below.
            if (roles.empty() || rng() % 4 == 0) {
                f.app.backKey();
                model.back();
            } else {
                const std::string role = roles[rng() % roles.size()];
                f.app.tapRole(role);
                model.tap(role);
            }
            // Now and then let time pass, so levels and players run.
            if (rng() % 10 == 0)
                f.app.runFrames(1 + rng() % 30);
            // Compared after any extra frames, so running levels and players must not change the
            // screen or the list by themselves. Stopping at the first difference matters, since
            // later steps would start from two different states.
            ASSERT_EQ(f.screen(), model.screen()) << "seed " << rngSeed << " step " << step;
            ASSERT_EQ(f.backList(), model.list()) << "seed " << rngSeed << " step " << step;
        }
        // Each owner is listed at most once, so the list can't outgrow the table however long the
        // run.
        EXPECT_LE(f.backList().size(), seed::backActions().size());
    }
}

}  // namespace
