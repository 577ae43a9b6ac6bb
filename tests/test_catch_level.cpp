// The level engine on the virtual clock: creation, spawning, the order of
// the per-frame pass and what follows from it, the score arithmetic of the
// tiers, and the win and lose clean-ups.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "game/catch_level.h"
#include "game/game.h"
#include "game/level_tables.h"
#include "seed_tables.h"
#include "services/scheduler.h"
#include "sim/autoplayer.h"
#include "sim/protocol_json.h"
#include "sim/sound_log.h"

namespace {

using State = CatchLevel::State;

// The whole app after its intro, with the game connected, and every sound
// event kept for inspection.
class CatchLevelTest : public ::testing::Test {
protected:
    VirtualClock clock;
    FileAssetReader reader{TABUH_ASSET_DIR};
    AppCore core{clock, reader};
    App& app = core.app();
    Game& game = core.game();
    SoundLog log{core.audio()};
    std::vector<SoundLog::Event> events;

    void SetUp() override
    {
        app.runFrames(kIntroFrames);
        log.take();
    }
    // Creates a level of the tables at the current time.
    CatchLevel& create(std::string_view id)
    {
        game.createLevel(id);
        return *game.levels().back();
    }
    // Every sound event so far.
    const std::vector<SoundLog::Event>& allEvents()
    {
        for (auto& e : log.take())
            events.push_back(std::move(e));
        return events;
    }
    int count(std::string_view op)
    {
        const auto& ev = allEvents();
        return int(std::count_if(ev.begin(), ev.end(), [&](const SoundLog::Event& e) { return e.op == op; }));
    }
    std::vector<std::string> stack(const CatchLevel& level) const
    {
        std::vector<std::string> out;
        for (const auto& n : level.children())
            out.push_back(n->stackName());
        return out;
    }
    // Runs single frames until the predicate holds (at most `limit` frames).
    template <class F>
    void framesUntil(F done, int limit = 10000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            app.runFrames(1);
        ASSERT_TRUE(done());
    }
};

// A plan such as "C10 M C32": catch 10, let one fall, catch 32. Notes past
// the plan are caught.
Autoplayer::Plan plan(const std::string& text)
{
    std::vector<bool> catches;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        const int times = w.size() > 1 ? std::stoi(w.substr(1)) : 1;
        catches.insert(catches.end(), std::size_t(times), w[0] == 'C');
    }
    return [catches](int n) { return n >= int(catches.size()) || catches[std::size_t(n)]; };
}

// Two-lane test records with the real pictures and sounds.
const ChartEntry kPairChart[] = {{500, 0}, {1000, 1}};
LevelDefinition pairLevel(int winScore, int missPenalty)
{
    return {"Test_Pair", Tier::Hard, 5, "Hard", winScore, missPenalty, 1, 325, 40,
        {{"good", "D", 250, "Rebana_dung"}, {"bad", "T", 450, "Rebana_tak"}}, kPairChart};
}

// ---- [SECTION] Creation and spawning -------------------------------------

TEST_F(CatchLevelTest, CreationShowsCatcherUnderMissLineStartsSongAndEveryTimer)
{
    const double t0 = clock.nowMs();
    CatchLevel& level = create("Easy_D_Ketipung1");
    const seed::Level& rec = seed::level("Easy_D_Ketipung1");  // a level whose catcher stands apart
    EXPECT_EQ(stack(level), (std::vector<std::string>{"Catcher", "misCatcher"}));
    EXPECT_EQ(level.catcher->x(), rec.catcherX);
    EXPECT_EQ(level.catcher->y(), rec.catcherY);
    const Rect miss = level.miscatcher->bounds();
    EXPECT_EQ(miss.x, 0.6);
    EXPECT_EQ(miss.y, 473);
    EXPECT_EQ(miss.w, 796.35);
    EXPECT_EQ(miss.h, 8);
    EXPECT_FALSE(level.shows(level.scoreDisplay.get()));
    EXPECT_TRUE(level.scoreDisplay->bold());
    EXPECT_EQ(level.scoreDisplay->pointSize(), rec.scoreTextSize);
    const Rect box = level.scoreDisplay->box();
    EXPECT_EQ(box.x, 659);
    EXPECT_EQ(box.y, 68);
    EXPECT_EQ(box.w, 84);
    EXPECT_EQ(box.h, 40);
    EXPECT_EQ(level.scoreDisplay->stackName(), "score");
    EXPECT_EQ(level.score, 0);
    EXPECT_EQ(level.speed, rec.speed);
    EXPECT_TRUE(level.objects.empty());
    EXPECT_EQ(app.scheduler().pendingFor(&level), int(seed::chartOf(rec).size()));
    EXPECT_EQ(level.createdMs(), t0);
    ASSERT_EQ(allEvents().size(), 1u);
    EXPECT_EQ(events[0].op, "play");
    EXPECT_EQ(events[0].name, rec.song);
    EXPECT_EQ(events[0].t, t0);
    ASSERT_EQ(app.stage().containers().size(), 1u);
    EXPECT_EQ(app.stage().containers()[0].get(), &level);
}

TEST_F(CatchLevelTest, ANoteAppearsAtItsLaneOnTopCarryingTheLaneTag)
{
    app.advanceTo(clock.nowMs() + 4.0);  // off the frame grid: a spawn can be seen before its first pass
    const auto def = pairLevel(10000, 0);
    CatchLevel& level = game.startLevel(def);
    const double t0 = level.createdMs();
    app.advanceTo(t0 + 499.9);
    EXPECT_TRUE(level.objects.empty());
    app.advanceTo(t0 + 500);
    ASSERT_EQ(level.objects.size(), 1u);
    EXPECT_EQ(level.objects[0].n, 0);
    EXPECT_EQ(level.objects[0].lane, 0);
    EXPECT_EQ(level.objects[0].picture->asset(), "D");
    EXPECT_EQ(level.objects[0].picture->typestr(), "good");
    EXPECT_EQ(level.objects[0].picture->x(), 250);
    EXPECT_EQ(level.objects[0].picture->y(), 0);
    EXPECT_EQ(level.objects[0].picture->width(), 56);
    EXPECT_EQ(app.scheduler().pendingFor(&level), 1);
    app.advanceTo(t0 + 1000);
    ASSERT_EQ(level.objects.size(), 2u);
    EXPECT_EQ(level.objects[1].n, 1);
    EXPECT_EQ(level.objects[1].picture->asset(), "T");
    EXPECT_EQ(level.objects[1].picture->typestr(), "bad");
    EXPECT_EQ(level.objects[1].picture->x(), 450);
    EXPECT_EQ(level.objects[1].picture->y(), 0);
    // 30 frames fell between the two spawns.
    EXPECT_EQ(level.objects[0].picture->y(), 150);
    EXPECT_EQ(stack(level), (std::vector<std::string>{"Catcher", "misCatcher", "D", "T"}));
}

TEST_F(CatchLevelTest, FirstCatchShowsTheScoreAndANewNoteStacksAboveIt)
{
    CatchLevel& level = create("Easy_D_Icik");
    Autoplayer player(app, level);
    EXPECT_FALSE(level.shows(level.scoreDisplay.get()));
    framesUntil([&] {
        player.steer();
        return level.score == 100;
    });
    EXPECT_TRUE(level.shows(level.scoreDisplay.get()));
    EXPECT_EQ(level.scoreDisplay->text(), "100");
    EXPECT_EQ(stack(level), (std::vector<std::string>{"Catcher", "misCatcher", "score"}));
    player.playUntil(level.createdMs() + 1500);
    EXPECT_EQ(stack(level), (std::vector<std::string>{"Catcher", "misCatcher", "score", "C"}));
}

// ---- [SECTION] Score arithmetic ------------------------------------------

struct ScoreRow {
    const char* id;
    const char* plan;
    State state;
    int score;
    int catches;
    const char* overlay;  // "" for none
};

std::ostream& operator<<(std::ostream& o, const ScoreRow& r) { return o << r.id << " [" << r.plan << "]"; }

class ScoreArithmetic : public CatchLevelTest, public ::testing::WithParamInterface<ScoreRow> {};

TEST_P(ScoreArithmetic, EndsAsTheTierCountsIt)
{
    const ScoreRow& row = GetParam();
    CatchLevel& level = create(row.id);
    const LevelDefinition& def = level.definition();
    Autoplayer player(app, level, plan(row.plan));
    const double end = level.createdMs() + def.chart.back().delayMs + 3000;
    player.playOut(end);
    const int spawnedAtEnd = level.spawned();
    EXPECT_EQ(level.state(), row.state);
    EXPECT_EQ(level.score, row.score);
    player.playUntil(end);

    EXPECT_EQ(level.state(), row.state);
    EXPECT_EQ(level.score, row.score);
    EXPECT_TRUE(level.objects.empty());
    EXPECT_EQ(level.scoreDisplay->text(), std::to_string(row.score));
    EXPECT_TRUE(level.shows(level.scoreDisplay.get()));
    const Picture* overlay = level.overlay();
    EXPECT_EQ(overlay ? overlay->asset() : std::string(), row.overlay);
    EXPECT_EQ(count("play"), 1 + row.catches);  // the song and one stroke per catch
    EXPECT_EQ(count("stopOwner"), 0);
    if (row.state == State::Finished) {
        // Nothing is stopped: the song plays on.
        EXPECT_EQ(count("stopAll"), 0);
        EXPECT_EQ(level.catcher->y(), def.catcherY);
    } else {
        // The clean-up once, then again for every note spawned after it.
        EXPECT_EQ(count("stopAll"), 1 + int(def.chart.size()) - spawnedAtEnd);
        const auto s = stack(level);
        ASSERT_GE(s.size(), 2u);
        EXPECT_EQ(s[s.size() - 2], "score");
        EXPECT_EQ(s.back(), row.overlay);
    }
    // A loss does not cancel the last note's timer: every note spawned.
    EXPECT_EQ(level.spawned(), int(def.chart.size()));
    EXPECT_EQ(app.scheduler().pendingFor(&level), 0);
}

INSTANTIATE_TEST_SUITE_P(Tiers, ScoreArithmetic,
    ::testing::Values(
        // Easy and Medium: 100 per catch, 1000 per miss.
        ScoreRow{"Easy_D_Icik", "M", State::Lost, -1000, 0, "Kalah"},
        ScoreRow{"Easy_D_Icik", "C9 M", State::Lost, -100, 9, "Kalah"},
        ScoreRow{"Easy_D_Icik", "C10 M M", State::Lost, -1000, 10, "Kalah"},   // 0 is no loss, the next miss is
        ScoreRow{"Easy_D_Jidor", "C10 M C32", State::Finished, 3200, 42, ""},  // unwinnable after one miss
        ScoreRow{"Easy_D_Balasik", "C19 M C9 M C9 M C3", State::Finished, 1000, 40, ""},
        ScoreRow{"Easy_D_Rebana2", "C10 M C10 M C10 M C9 M", State::Lost, -100, 39, "Kalah"},  // lost at the last note
        ScoreRow{"Easy_D_Tamborin", "C35", State::Won, 3500, 35, "Menang"},
        ScoreRow{"Medium_Rebana1", "C39 M C3", State::Finished, 3200, 42, ""},
        ScoreRow{"Medium_Icik", "C34 M C8", State::Finished, 3200, 42, ""},
        ScoreRow{"Medium_BasBanjari", "M", State::Lost, -1000, 0, "Kalah"},
        // Hard: 100 per catch, 500 per miss.
        ScoreRow{"Hard_Icik", "M M", State::Lost, -500, 0, "Kalah"},
        ScoreRow{"Hard_Icik", "M", State::Lost, -400, 1, "Kalah"},  // note 1's catch counts first in that pass
        ScoreRow{"Hard_Tam1", "C4 M M", State::Lost, -100, 4, "Kalah"},
        ScoreRow{"Hard_Tam1", "C4 M", State::Finished, 4500, 50, ""},  // note 5's catch comes first: 500, then 0
        ScoreRow{"Hard_Tam1", "C5 M M M", State::Lost, -500, 5, "Kalah"},
        ScoreRow{"Hard_Balasik", "C46 M C4", State::Finished, 4500, 50, ""},
        ScoreRow{"Hard_Rebana1", "C43 M8", State::Finished, 300, 43, ""},
        ScoreRow{"Hard_Tamborin", "C5 M C5 M C5 M C5 M C5 M C5 M C5 M C5 M C2 M", State::Lost, -300, 42, "Kalah"}));

// ---- [SECTION] Consequences of the pass order ----------------------------

// Note 0 passes the catcher and reaches the miss line in the very pass in
// which note 1 (500 ms later, speed 5) first touches the catcher.
TEST_F(CatchLevelTest, AWinningCatchInTheSamePassAsAnOlderMissTakesNoPenalty)
{
    const auto def = pairLevel(100, 1000);
    CatchLevel& level = game.startLevel(def);
    Autoplayer player(app, level, plan("M C"));
    player.playOut(level.createdMs() + 3000);
    EXPECT_EQ(level.state(), State::Won);
    EXPECT_EQ(level.score, 100);
    EXPECT_TRUE(level.objects.empty());
    ASSERT_NE(level.overlay(), nullptr);
    EXPECT_EQ(level.overlay()->asset(), "Menang");
}

TEST_F(CatchLevelTest, InOnePassTheNewerCatchCountsBeforeTheOlderMiss)
{
    const auto def = pairLevel(10000, 1000);
    CatchLevel& level = game.startLevel(def);
    Autoplayer player(app, level, plan("M C"));
    std::vector<int> scores;
    while (level.state() == State::Playing && scores.size() < 300) {
        player.steer();
        app.runFrames(1);
        if (scores.empty() || scores.back() != level.score)
            scores.push_back(level.score);
    }
    // 0 -> 100 (catch) -> -900 (miss) all in one frame: no frame ever shows 100.
    EXPECT_EQ(scores, (std::vector<int>{0, -900}));
    EXPECT_EQ(level.state(), State::Lost);
    // The catch's stroke started in the losing pass and was cut in it.
    const auto& ev = allEvents();
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev[ev.size() - 2].op, "play");
    EXPECT_EQ(ev[ev.size() - 2].name, "Rebana_tak");
    EXPECT_EQ(ev.back().op, "stopAll");
    EXPECT_EQ(ev.back().t, ev[ev.size() - 2].t);
    EXPECT_TRUE(app.audio().playing().empty());
}

TEST_F(CatchLevelTest, HardChartCatchAndOlderMissLandInOneFrame)
{
    CatchLevel& level = create("Hard_Rebana1");
    Autoplayer player(app, level, plan("C10 M C"));
    std::vector<int> scores{0};
    while (clock.nowMs() < level.createdMs() + 7500) {
        player.steer();
        app.runFrames(1);
        if (scores.back() != level.score)
            scores.push_back(level.score);
    }
    ASSERT_GE(scores.size(), 12u);
    EXPECT_EQ(scores[10], 1000);
    EXPECT_EQ(scores[11], 600);  // +100 and -500 in the same frame
}

TEST_F(CatchLevelTest, CatcherIgnoresThePointerUntilTheFirstNoteAndAfterTheLast)
{
    CatchLevel& level = create("Easy_D_Ketipung1");
    const seed::Level& rec = seed::level("Easy_D_Ketipung1");
    const double t0 = level.createdMs();
    app.setPointerX(600);
    app.advanceTo(t0 + 499);
    EXPECT_EQ(level.catcher->x(), rec.catcherX);
    EXPECT_EQ(level.catcher->y(), rec.catcherY);
    app.advanceTo(t0 + 500);  // the first note's spawn and its first pass
    EXPECT_EQ(level.catcher->x(), 600);
    EXPECT_EQ(level.catcher->y(), rec.catcherY);

    Autoplayer player(app, level, plan("C10 M"));
    player.playOut(t0 + 60000);
    ASSERT_EQ(level.state(), State::Finished);
    const double x = level.catcher->x();
    app.setPointerX(x + 200);
    app.runFrames(120);
    EXPECT_EQ(level.catcher->x(), x);
    EXPECT_EQ(level.catcher->y(), rec.catcherY);
}

TEST_F(CatchLevelTest, AWinningStrokeIsCutWithTheSongInTheSamePass)
{
    CatchLevel& level = create("Medium_Tamborin");
    Autoplayer player(app, level);
    player.playOut(level.createdMs() + 60000);
    ASSERT_EQ(level.state(), State::Won);
    const auto& ev = allEvents();
    ASSERT_GE(ev.size(), 2u);
    const auto& stroke = ev[ev.size() - 2];
    EXPECT_EQ(stroke.op, "play");
    EXPECT_EQ(stroke.name, "Ser");  // note 40 lies in lane 1
    EXPECT_EQ(ev.back().op, "stopAll");
    EXPECT_EQ(ev.back().t, stroke.t);
    EXPECT_TRUE(app.audio().playing().empty());
    EXPECT_EQ(level.scoreDisplay->text(), "4000");
    EXPECT_EQ(stack(level), (std::vector<std::string>{"Catcher", "misCatcher", "score", "Menang"}));
    const Rect r = level.overlay()->bounds();
    EXPECT_EQ(r.x, 210.25);
    EXPECT_EQ(r.y, 35.4);
    EXPECT_EQ(r.w, 420.15);
    EXPECT_EQ(r.h, 397.95);
}

struct LateRow {
    const char* id;
    const char* plan;
    const char* overlay;
};

class LateNotes : public CatchLevelTest, public ::testing::WithParamInterface<LateRow> {};

// After a win or a loss every later note spawns at its time on top of the
// overlay, is cleared by the first pass after it, and that pass repeats the
// clean-up in full.
TEST_P(LateNotes, AreClearedInTheirFirstPassWhichRepeatsTheCleanUp)
{
    const LateRow& row = GetParam();
    app.advanceTo(clock.nowMs() + 4.0);  // off the frame grid: a spawn can be seen before its first pass
    CatchLevel& level = create(row.id);
    const auto& chart = level.definition().chart;
    Autoplayer player(app, level, plan(row.plan));
    player.playOut(level.createdMs() + 60000);
    ASSERT_NE(level.state(), State::Playing);
    ASSERT_TRUE(level.objects.empty());
    const int score = level.score;
    const double lastPass = clock.nowMs();
    int late = 0;
    for (std::size_t k = std::size_t(level.spawned()); k < chart.size(); ++k, ++late) {
        const double due = level.createdMs() + chart[k].delayMs;
        ASSERT_GT(due, lastPass);
        app.setPointerX(0);
        app.advanceTo(due);
        allEvents();
        const std::size_t before = events.size();
        ASSERT_EQ(level.objects.size(), 1u);
        EXPECT_EQ(level.objects[0].n, int(k));
        EXPECT_EQ(stack(level).back(), level.definition().lanes[std::size_t(chart[k].lane)].symbol);
        app.runFrames(1);
        EXPECT_TRUE(level.objects.empty());
        EXPECT_EQ(level.score, score);
        const auto s = stack(level);
        EXPECT_EQ(s[s.size() - 2], "score");
        EXPECT_EQ(s.back(), row.overlay);
        allEvents();
        ASSERT_EQ(events.size(), before + 1);
        EXPECT_EQ(events.back().op, "stopAll");
        EXPECT_EQ(events.back().t, clock.nowMs());
    }
    EXPECT_GT(late, 0);
    EXPECT_EQ(app.scheduler().pendingFor(&level), 0);
}

INSTANTIATE_TEST_SUITE_P(WinAndLoss, LateNotes,
    ::testing::Values(LateRow{"Easy_D_Rebana1", "", "Menang"},  // notes 36 to 43
        LateRow{"Hard_Icik", "", "Menang"},                     // notes 48 to 51
        LateRow{"Easy_D_Balasik", "M", "Kalah"},                // every note after the first, the last among them
        LateRow{"Hard_BasSteal", "C5 M M", "Kalah"}));

// The newest note meets the catcher where the previous pass left it; the
// catcher then takes the pointer's x, and older notes meet it there.
TEST_F(CatchLevelTest, TheNewestNoteMeetsTheCatcherWhereThePreviousPassLeftIt)
{
    app.advanceTo(clock.nowMs() + 4.0);
    const auto def = pairLevel(10000, 1000);
    CatchLevel& level = game.startLevel(def);
    level.catcher->setPosition(228, 325);  // under lane 0
    level.newObject(0);
    level.objects[0].picture->setPosition(250, 266);  // overlaps with its next move
    app.setPointerX(700);
    level.moveObjects();
    EXPECT_EQ(level.score, 100);
    EXPECT_EQ(level.catcher->x(), 700);

    // Now the catcher lies far away and the pointer is under both notes'
    // lane: the newest is missed by the catcher, the older one is caught.
    level.newObject(0);  // older
    level.newObject(0);  // newest
    level.objects[0].picture->setPosition(250, 266);
    level.objects[1].picture->setPosition(250, 266);
    app.setPointerX(228);
    level.moveObjects();
    EXPECT_EQ(level.score, 200);
    ASSERT_EQ(level.objects.size(), 1u);
    EXPECT_EQ(level.objects[0].n, 2);
    EXPECT_EQ(level.catcher->x(), 228);
}

// The pass takes indices against the list as it is at that moment.
TEST_F(CatchLevelTest, NotesShiftUnderThePassWhenAnOlderOneIsRemoved)
{
    app.advanceTo(clock.nowMs() + 4.0);
    const auto def = pairLevel(10000, 100);
    CatchLevel& level = game.startLevel(def);
    level.score = 1000;
    level.newObject(0);
    level.newObject(1);
    level.newObject(0);
    level.objects[0].picture->setPosition(250, 430);  // already on the miss line
    level.objects[1].picture->setPosition(450, 100);
    level.objects[2].picture->setPosition(250, 20);
    app.setPointerX(700);
    level.moveObjects();
    // The newest note moved, the oldest was missed in its miss pass, and
    // the index that came next then named the newest note again.
    ASSERT_EQ(level.objects.size(), 2u);
    EXPECT_EQ(level.score, 900);
    EXPECT_EQ(level.objects[0].picture->y(), 105);
    EXPECT_EQ(level.objects[1].picture->y(), 30);
}

TEST_F(CatchLevelTest, ALossFoundAboveTheBottomIndexEndsThePassBeforeTheCatcherFollows)
{
    app.advanceTo(clock.nowMs() + 4.0);
    const auto def = pairLevel(10000, 1000);
    CatchLevel& level = game.startLevel(def);
    level.newObject(0);
    level.newObject(1);
    level.objects[0].picture->setPosition(250, 100);
    level.objects[1].picture->setPosition(450, 420);  // reaches the miss line with its move
    app.setPointerX(600);
    level.moveObjects();
    EXPECT_EQ(level.state(), State::Lost);
    EXPECT_EQ(level.score, -1000);
    EXPECT_TRUE(level.objects.empty());
    EXPECT_EQ(level.catcher->x(), 1);

    // With the loss at the bottom index the catcher does follow.
    CatchLevel& other = game.startLevel(def);
    other.newObject(0);
    other.objects[0].picture->setPosition(250, 420);
    other.moveObjects();
    EXPECT_EQ(other.state(), State::Lost);
    EXPECT_EQ(other.catcher->x(), 600);
}

// ---- [SECTION] The game host ---------------------------------------------

TEST_F(CatchLevelTest, EndingLevelsStopsTheirTimersOwnSoundsAndPictures)
{
    CatchLevel& first = create("Hard_Icik");
    const Audio::Owner owner = first.soundOwner();
    app.advanceTo(clock.nowMs() + 700);
    ASSERT_EQ(first.objects.size(), 1u);
    game.endLevels();
    EXPECT_TRUE(game.levels().empty());
    EXPECT_TRUE(app.stage().containers().empty());
    EXPECT_EQ(app.scheduler().pending(), 0);
    EXPECT_TRUE(app.audio().playing().empty());
    EXPECT_EQ(count("stopOwner"), 1);
    EXPECT_EQ(count("stopAll"), 0);
    EXPECT_EQ(levelsJson(game, app.scheduler()).size(), 0u);
    app.runFrames(100);  // no pass runs any more
    CatchLevel& second = create("Hard_Icik");
    EXPECT_NE(second.soundOwner(), owner);
    EXPECT_EQ(app.scheduler().pendingFor(&second), 51);
}

TEST_F(CatchLevelTest, DescribeListsTheDriversFields)
{
    CatchLevel& level = create("Easy_D_Jidor");
    Autoplayer player(app, level);
    player.playUntil(level.createdMs() + 1800);
    const auto d = levelsJson(game, app.scheduler());
    ASSERT_EQ(d.size(), 1u);
    const auto& j = d[0];
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "state", "score", "winScore", "catcher", "notes", "scoreText",
                        "overlay", "timersPending", "stack"}));
    EXPECT_EQ(j["id"], "Easy_D_Jidor");
    EXPECT_EQ(j["state"], "Playing");
    EXPECT_EQ(j["score"], 100);
    EXPECT_EQ(j["winScore"], 3500);
    EXPECT_EQ(j["catcher"]["y"], 325.0);
    EXPECT_EQ(j["catcher"]["w"], 100.0);
    ASSERT_EQ(j["notes"].size(), 1u);  // note 0 caught, note 1 falling
    const auto& n = j["notes"][0];
    EXPECT_EQ(n["n"], 1);
    EXPECT_EQ(n["lane"], 1);
    EXPECT_EQ(n["typestr"], "bad");
    EXPECT_EQ(n["symbol"], "D");
    EXPECT_EQ(n["x"], 350.0);
    EXPECT_EQ(n["w"], 56.0);
    EXPECT_EQ(j["scoreText"], (nlohmann::ordered_json{{"shown", true}, {"text", "100"}, {"size", 40}}));
    EXPECT_TRUE(j["overlay"].is_null());
    EXPECT_EQ(j["timersPending"], 41);
    EXPECT_EQ(j["stack"], (nlohmann::ordered_json{"Catcher", "misCatcher", "score", "D"}));
}

TEST_F(CatchLevelTest, UnknownLevelIdIsRejectedAndChangesNothing)
{
    EXPECT_THROW(game.createLevel("Easy_D_Nothing"), std::invalid_argument);
    EXPECT_TRUE(game.levels().empty());
    EXPECT_TRUE(app.stage().containers().empty());
    EXPECT_EQ(app.scheduler().pending(), 0);
    EXPECT_TRUE(allEvents().empty());
}

}  // namespace

// ---- [SECTION] The level on its own services ------------------------------

// A level needs no App: a clock, timers, a sound service, the catalogue, a
// stage and a pointer are all it reaches. These fakes stand in for the app,
// so a fault in what the level reads or writes through them shows here.
class LevelOnItsServices : public ::testing::Test {
protected:
    struct ServiceRig {
        VirtualClock clock;
        Scheduler scheduler;
        Audio audio{clock};
        AssetCatalogue assets{audio};
        Stage stage;
        double pointer = 0;
        SoundLog log{audio};
        ServiceRig()
        {
            FileAssetReader reader(TABUH_ASSET_DIR);
            assets.load(reader);
        }
        LevelServices services()
        {
            return {clock, scheduler, audio, assets, stage, [this] { return pointer; }};
        }
        // Runs the timers due up to t, then one pass of the level.
        void passAt(CatchLevel& level, double t)
        {
            while (scheduler.runNextDue(t)) {
            }
            clock.syncTo(t);
            level.moveObjects();
        }
    };
    static ServiceRig& rig()
    {
        static ServiceRig r;
        return r;
    }
    void SetUp() override { rig().log.take(); }
};

TEST_F(LevelOnItsServices, SpawnsOnItsTimersFollowsThePointerAndSoundsACatch)
{
    ServiceRig& r = rig();
    r.clock.syncTo(1000);
    const LevelDefinition def = pairLevel(100, 0);
    Game game(r.services());
    CatchLevel& level = game.startLevel(def);
    ASSERT_EQ(r.stage.containers().size(), 1u);
    EXPECT_EQ(r.scheduler.pendingFor(&level), 2);
    const auto started = r.log.take();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].name, "Hard");
    EXPECT_EQ(started[0].t, 1000);

    // The first note (lane 0 at x 250) appears 500 ms after creation; the
    // catcher is moved to where the pointer is, under that lane.
    r.pointer = 250 + 28 - 50;
    r.passAt(level, 1499);
    EXPECT_TRUE(level.objects.empty());
    r.passAt(level, 1500);
    ASSERT_EQ(level.objects.size(), 1u);
    EXPECT_EQ(level.catcher->x(), r.pointer);
    double t = 1500;
    while (level.state() == CatchLevel::State::Playing && t < 10000)
        r.passAt(level, t += 1000.0 / 60);
    EXPECT_EQ(level.state(), CatchLevel::State::Won);
    EXPECT_EQ(level.score, 100);
    bool struck = false;
    for (const auto& e : r.log.take())
        struck = struck || (e.op == "play" && e.name == "Rebana_dung");
    EXPECT_TRUE(struck) << "the caught note's lane stroke sounds through the sound service it was handed";
}

TEST_F(LevelOnItsServices, EndingTheGameCancelsItsTimersStopsItsSoundsAndLeavesTheStage)
{
    ServiceRig& r = rig();
    const LevelDefinition def = pairLevel(10000, 0);
    {
        Game game(r.services());
        CatchLevel& level = game.startLevel(def);
        const CatchLevel* raw = &level;
        EXPECT_EQ(r.scheduler.pendingFor(raw), 2);
        game.endLevels();
        EXPECT_EQ(r.scheduler.pendingFor(raw), 0);
        EXPECT_TRUE(r.stage.containers().empty());
        EXPECT_TRUE(r.audio.playing().empty()) << "the level's song stopped";
    }
    EXPECT_EQ(r.scheduler.pending(), 0);
}
