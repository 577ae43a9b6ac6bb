// The 24 level records of the three tiers: their rules and twins, their
// charts' spawn times on the running level, a steady player winning each of them,
// and the level screens that create and end them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "assets/artwork.h"
#include "audio/mixer.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/headless_mixer.h"
#include "backends/headless/virtual_clock.h"
#include "game/catch_level.h"
#include "game/game.h"
#include "game/level_tables.h"
#include "level_print.h"
#include "seed_tables.h"
#include "sim/autoplayer.h"
#include "sim/sound_log.h"

namespace {

using State = CatchLevel::State;

// Looks a level up by id and throws when there is none, so a misspelt id fails its test with the
// id in the message instead of dereferencing null.
const LevelDefinition& level(std::string_view id)
{
    const LevelDefinition* d = findLevel(id);
    if (!d)
        throw std::runtime_error("no level " + std::string(id));
    return *d;
}

// ---- [SECTION] The records -----------------------------------------------

TEST(LevelRecords, LanesAreTaggedByIndexAndDifferInTagAndX)
{
    // Position is the rule: lane 0 is good, lane 1 bad, lane 2 sad, so a two-lane level never uses
    // sad.
    const char* tags[] = {"good", "bad", "sad"};
    for (const auto& d : allLevels()) {
        SCOPED_TRACE(std::string(d.id));
        ASSERT_GE(d.lanes.size(), 2u);
        // An assertion and not an expectation, because a fourth lane would read past the end of
        // tags.
        ASSERT_LE(d.lanes.size(), 3u);
        for (std::size_t a = 0; a < d.lanes.size(); ++a) {
            EXPECT_EQ(d.lanes[a].typestr, tags[a]);
            for (std::size_t b = a + 1; b < d.lanes.size(); ++b) {
                EXPECT_NE(d.lanes[a].typestr, d.lanes[b].typestr);
                EXPECT_NE(d.lanes[a].x, d.lanes[b].x);
            }
        }
    }
}

TEST(LevelRecords, EveryNamedAssetIsInTheCatalogueAndLanesAreTellableApart)
{
    VirtualClock clock;
    Audio audio(clock);
    AssetCatalogue assets(audio);
    assets.load(FileAssetReader(TABUH_ASSET_DIR));
    // The loop below checks just the names held in the level records; these four pictures are
    // listed by hand.
    for (const char* name : {"Catcher", "misCatcher", "Menang", "Kalah"})
        EXPECT_TRUE(assets.hasPicture(name)) << name;
    const auto catcher = assets.newPicture("Catcher");
    for (const auto& d : allLevels()) {
        SCOPED_TRACE(std::string(d.id));
        EXPECT_TRUE(assets.hasSound(d.song));
        std::vector<double> xs;
        for (const Lane& l : d.lanes) {
            EXPECT_TRUE(assets.hasPicture(l.symbol)) << l.symbol;
            EXPECT_TRUE(assets.hasSound(l.hitSound)) << l.hitSound;
            xs.push_back(l.x);
            // A catcher centred under this lane's notes never touches a neighbour's.
            const auto note = assets.newPicture(l.symbol);
            for (const Lane& other : d.lanes) {
                if (&other != &l) {
                    // Half the two widths together is the distance at which centred boxes just
                    // touch, and the strict comparison asks for a gap. A catcher 100 wide and a
                    // note 56 wide would need lanes more than 78 apart.
                    EXPECT_LT((catcher->width() + note->width()) / 2, std::abs(other.x - l.x));
                }
            }
        }
    }
}

TEST(LevelRecords, TwinLevelsDifferOnlyInId)
{
    // Gives a copy of b the id of a and compares whole records, so every field the record's
    // equality covers is checked without being listed here. The ids themselves must differ first.
    auto sameButId = [](const LevelDefinition& a, const LevelDefinition& b) {
        SCOPED_TRACE(std::string(a.id) + " / " + std::string(b.id));
        EXPECT_NE(a.id, b.id);
        LevelDefinition renamed = b;
        renamed.id = a.id;
        EXPECT_EQ(a, renamed);
        // Compares addresses, not notes: two charts with equal contents in separate storage would
        // fail.
        EXPECT_EQ(a.chart.data(), b.chart.data()) << "twins share one chart";
    };
    sameButId(level("Easy_D_Ketipung1"), level("Easy_D_Ketipung2"));
    sameButId(level("Medium_Rebana1"), level("Medium_Rebana2"));
    sameButId(level("Medium_Marawis1"), level("Medium_Marawis2"));
    sameButId(level("Hard_Rebana1"), level("Hard_Rebana2"));

    // Easy_D_Rebana2 is Easy_D_Rebana1 with its catch line lower.
    LevelDefinition lowered = level("Easy_D_Rebana1");
    lowered.id = "Easy_D_Rebana2";
    // The expected height comes from the seed tables, so the record under test is not compared
    // with itself.
    lowered.catcherY = seed::level("Easy_D_Rebana2").catcherY;
    EXPECT_EQ(level("Easy_D_Rebana2"), lowered);
    EXPECT_EQ(level("Easy_D_Rebana2").chart.data(), lowered.chart.data());
}

// ---- [SECTION] The charts ------------------------------------------------

class GameTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the core needs the clock and the reader,
    // the references need the core, and the log needs the core's audio. Reordering them would use
    // objects not yet constructed.
    VirtualClock clock;
    FileAssetReader reader{TABUH_ASSET_DIR};
    AppCore core{clock, reader};
    App& app = core.app();
    Game& game = core.game();
    SoundLog log{core.audio()};

    void SetUp() override
    {
        // Plays the intro through and throws away what it logged, so the first event a test reads
        // comes from its own actions.
        app.runFrames(kIntroFrames);
        log.take();
    }
    // Creates a level directly, without going through the menus. The reference is good only while
    // the level stays in game.levels(); leaving a level screen empties that list.
    CatchLevel& create(std::string_view id)
    {
        game.createLevel(id);
        return *game.levels().back();
    }
};

// One level of each chart (and of each tier on the shared one).
class SpawnTimes : public GameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SpawnTimes, EveryNoteSpawnsAtItsDelayFromCreation)
{
    CatchLevel& lvl = create(GetParam());
    const double t0 = lvl.createdMs();
    std::vector<double> times;
    // Expected times are read from the seed tables and not from the running level's definition,
    // which would agree with itself even when wrong.
    for (const auto& note : seed::chartOf(seed::level(GetParam())))
        times.push_back(note.delayMs);
    ASSERT_EQ(times.size(), lvl.definition().chart.size());
    Autoplayer player(app, lvl);
    for (std::size_t k = 0; k < times.size(); ++k) {
        // Each spawn is bracketed: half a millisecond early the count is still k, at the due time
        // it is k + 1. This needs notes more than half a millisecond apart, since two due together
        // would raise the count by two at once.
        player.playUntil(t0 + times[k] - 0.5);
        EXPECT_EQ(lvl.spawned(), int(k)) << "before note " << k + 1;
        player.playUntil(t0 + times[k]);
        EXPECT_EQ(lvl.spawned(), int(k) + 1) << "at note " << k + 1;
        // Each note yet to come is one pending task owned by the level. A chart of 51 notes leaves
        // 50 after the first and 0 after the last.
        EXPECT_EQ(app.scheduler().pendingFor(&lvl), int(times.size() - k - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, SpawnTimes,
    ::testing::Values("Easy_D_Rebana1", "Easy_D_Jidor", "Medium_Icik", "Easy_D_Balasik", "Hard_Balasik",
        "Hard_Tamborin"));

TEST_F(GameTest, BalasikGapLeavesNoNoteOnScreenAndTheCatcherStill)
{
    CatchLevel& lvl = create("Easy_D_Balasik");
    const double t0 = lvl.createdMs();
    Autoplayer player(app, lvl);
    player.playUntil(t0 + 6700);
    EXPECT_EQ(lvl.spawned(), 12);
    player.playUntil(t0 + 8000);  // note 12 is caught well before this
    ASSERT_TRUE(lvl.objects.empty());
    // Twelve catches at 100 each: none of the notes before the gap was missed.
    EXPECT_EQ(lvl.score, 1200);
    const double x = lvl.catcher->x();
    // Puts the pointer at least 200 away from the catcher, on whichever side has room, so that any
    // following during the gap would show. From here the app is advanced without the player, which
    // leaves the pointer where it is set.
    app.setPointerX(x < 400 ? 600 : 100);
    app.advanceTo(t0 + 12499.9);
    EXPECT_EQ(lvl.spawned(), 12);
    EXPECT_TRUE(lvl.objects.empty());
    // The catcher follows the pointer only in passes with a note on screen, so during the gap it
    // keeps its old place although the pointer has moved.
    EXPECT_EQ(lvl.catcher->x(), x);
    EXPECT_EQ(lvl.catcher->y(), 368);
    app.advanceTo(t0 + 12500);  // note 13 and its first pass
    EXPECT_EQ(lvl.spawned(), 13);
    EXPECT_EQ(lvl.catcher->x(), app.pointerX());
}

TEST_F(GameTest, HardChartEndsWithItsLastNoteAt30000)
{
    CatchLevel& lvl = create("Hard_Rebana2");
    const double t0 = lvl.createdMs();
    // No player steers here: spawning goes by the clock and does not wait for catches. A tenth of
    // a millisecond before the end, 50 of the 51 notes are out and one is pending.
    app.advanceTo(t0 + 29999.9);
    EXPECT_EQ(lvl.spawned(), 50);
    EXPECT_EQ(app.scheduler().pendingFor(&lvl), 1);
    app.advanceTo(t0 + 30000);
    EXPECT_EQ(lvl.spawned(), 51);
    EXPECT_EQ(app.scheduler().pendingFor(&lvl), 0);
}

// ---- [SECTION] A steady player wins every level ----------------------------

struct WinRow {
    const char* id;
    // The number of catches that reaches the winning score, which can be smaller than the number
    // of notes in the chart.
    int catches;
};

class SteadyPlayer : public GameTest, public ::testing::WithParamInterface<WinRow> {};

TEST_P(SteadyPlayer, WinsAtTheExactCatchCountHearingEachLanesStroke)
{
    const WinRow& row = GetParam();
    CatchLevel& lvl = create(row.id);
    const LevelDefinition& def = lvl.definition();
    Autoplayer player(app, lvl);
    // Two seconds past the last note's delay, leaving it time to fall. Play can stop before this
    // on a win, and the second half of the test then runs on to the same moment.
    const double end = lvl.createdMs() + def.chart.back().delayMs + 2000;
    player.playOut(end);
    ASSERT_EQ(lvl.state(), State::Won);
    EXPECT_EQ(lvl.score, def.winScore);
    EXPECT_EQ(lvl.score, row.catches * CatchLevel::hitScore);
    EXPECT_TRUE(app.audio().playing().empty());  // song and the winning stroke cut
    // Must be read before the clock moves on, because notes keep spawning after the win.
    const int spawnedAtWin = lvl.spawned();

    const auto ev = log.take();
    // Twelve catches would make 14 events. The size is asserted because the loop below indexes by
    // catch number.
    ASSERT_EQ(ev.size(), std::size_t(row.catches) + 2);  // song, one stroke per catch, the stop
    EXPECT_EQ(ev.front().op, "play");
    EXPECT_EQ(ev.front().name, def.song);
    EXPECT_EQ(ev.front().t, lvl.createdMs());
    for (int n = 0; n < row.catches; ++n) {
        // With no misses, catch n is note n of the chart, so the note's lane tells which stroke
        // must sound. One missed note would shift all the later strokes.
        const Lane& lane = def.lanes[std::size_t(def.chart[std::size_t(n)].lane)];
        EXPECT_EQ(ev[std::size_t(n) + 1].op, "play");
        EXPECT_EQ(ev[std::size_t(n) + 1].name, lane.hitSound) << "catch " << n + 1;
    }
    EXPECT_EQ(ev.back().op, "stopAll");
    // The event before the last is the winning stroke: it starts and is cut at the same clock
    // time.
    EXPECT_EQ(ev.back().t, ev[ev.size() - 2].t);  // the winning catch's own pass

    // The notes after the win only repeat the clean-up.
    player.playUntil(end);
    EXPECT_EQ(lvl.score, def.winScore);
    EXPECT_EQ(lvl.state(), State::Won);
    EXPECT_EQ(app.scheduler().pendingFor(&lvl), 0);
    const auto late = log.take();
    // Each note that spawns after the win logs one stop. With 51 notes and 40 spawned at the win,
    // 11 stops follow.
    EXPECT_EQ(int(late.size()), int(def.chart.size()) - spawnedAtWin);
    for (const auto& e : late)
        EXPECT_EQ(e.op, "stopAll");
}

std::vector<WinRow> winRows()
{
    std::vector<WinRow> out;
    // The row keeps a bare pointer into the id string, so seed::levels() must hand out storage
    // that outlives the tests. A winning score of 4000 gives 40 catches.
    for (const auto& l : seed::levels())
        out.push_back({l.id.c_str(), l.winScore / 100});  // every catch scores 100
    return out;
}

// Names each case by its level id. GoogleTest accepts only letters, digits and underscores here,
// and each name must be unique.
INSTANTIATE_TEST_SUITE_P(AllLevels, SteadyPlayer, ::testing::ValuesIn(winRows()),
    [](const auto& info) { return std::string(info.param.id); });

// ---- [SECTION] Level screens -----------------------------------------------

TEST_F(GameTest, BackEndsTheLevelAndReenteringMakesANewOne)
{
    app.tapRole("game");
    app.tapRole("Easy");
    app.tapRole("Icik");
    ASSERT_EQ(game.levels().size(), 1u);
    // A plain pointer to a level the game owns: not to be used once the back key has emptied the
    // list.
    const CatchLevel* first = game.levels()[0].get();
    EXPECT_EQ(first->definition().id, "Easy_D_Icik");
    EXPECT_EQ(app.scheduler().pendingFor(first), 43);
    app.advanceTo(clock.nowMs() + 800);
    ASSERT_EQ(first->objects.size(), 1u);
    log.take();

    EXPECT_TRUE(app.backKey());
    EXPECT_EQ(std::string(app.shell().current()->name), "EasyMenu");
    EXPECT_TRUE(game.levels().empty());
    EXPECT_TRUE(app.stage().containers().empty());
    // Nothing may stay scheduled: a spawn left behind would fire for a level that is gone.
    EXPECT_EQ(app.scheduler().pending(), 0);
    EXPECT_TRUE(app.audio().playing().empty());
    const auto ev = log.take();
    ASSERT_EQ(ev.size(), 1u);
    // Leaving stops the sounds by owner, where a win stops everything.
    EXPECT_EQ(ev[0].op, "stopOwner");
    app.runFrames(60);

    app.tapRole("Icik");
    ASSERT_EQ(game.levels().size(), 1u);
    const CatchLevel& second = *game.levels()[0];
    EXPECT_EQ(second.score, 0);
    EXPECT_TRUE(second.objects.empty());
    EXPECT_EQ(app.scheduler().pendingFor(&second), 43);
    // The second level counts its delays from its own creation, so all 43 notes are pending again.
    EXPECT_EQ(second.createdMs(), clock.nowMs());
    ASSERT_EQ(app.audio().playing().size(), 1u);
    EXPECT_EQ(app.audio().playing()[0].name, "Easy_R1");
}

TEST_F(GameTest, TheLatestTouchOfAnyFingerSetsThePointer)
{
    app.tapRole("game");
    app.tapRole("Hard");
    app.tapRole("Icik");
    ASSERT_EQ(game.levels().size(), 1u);
    const CatchLevel& lvl = *game.levels()[0];
    app.advanceTo(clock.nowMs() + 600);  // a note on screen: the catcher follows
    struct Step {
        char op;  // d(own), m(ove), u(p)
        int finger;
        double x;
        double expectX;
    };
    // Each row is applied in turn to the state the last one left. Finger 1 lifts at 600 but the
    // pointer stays at 310, since a release's position is ignored; finger 3 lifting at 120
    // likewise leaves the 540 set by finger 2. A touch at 900 is held to the stage's right edge,
    // 800.
    const Step steps[] = {
        {'d', 1, 300, 300}, {'d', 2, 500, 500},                      // a second finger down while the first is held
        {'m', 2, 520, 520}, {'m', 1, 310, 310}, {'u', 1, 600, 310},  // a lift leaves the pointer where it was
        {'m', 2, 530, 530}, {'d', 3, 100, 100}, {'m', 3, 120, 120}, {'m', 2, 540, 540}, {'u', 2, 540, 540},
        {'u', 3, 120, 540}, {'m', 0, 50, 50},  // the mouse moves it too
        {'d', 4, 900, 800},                    // beside the stage: its edge
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.op << s.finger);
        if (s.op == 'd')
            app.pointerDown(s.finger, s.x, 200);
        else if (s.op == 'm')
            app.pointerMove(s.finger, s.x, 200);
        else
            app.pointerUp(s.finger, s.x, 200);
        EXPECT_EQ(app.pointerX(), s.expectX);
        app.runFrames(1);
        // The catcher moves only while a note is on screen, so an empty stage would make the next
        // check meaningless.
        ASSERT_FALSE(lvl.objects.empty());
        EXPECT_EQ(lvl.catcher->x(), s.expectX);
    }
}

TEST_F(GameTest, EveryLevelScreenCreatesItsOwnLevel)
{
    // Maps each level id to the buttons tapped after "game". Instruments with two patterns need
    // one tap more.
    const std::map<std::string, std::vector<std::string>> road = {
        {"Easy_D_Rebana2", {"Easy", "Rebana", "pattern 2"}},
        {"Easy_D_Ketipung1", {"Easy", "Ketipung", "pattern 1"}},
        {"Medium_Marawis2", {"Medium", "Marawis", "pattern 2"}},
        {"Medium_BasBanjari", {"Medium", "BasBanjari"}},
        {"Hard_Rebana1", {"Hard", "Rebana", "pattern 1"}},
        {"Hard_Tam1", {"Hard", "Tam"}},
    };
    for (const auto& [id, taps] : road) {
        SCOPED_TRACE(id);
        app.tapRole("game");
        for (const auto& t : taps)
            ASSERT_TRUE(app.tapRole(t)) << t;
        ASSERT_EQ(game.levels().size(), 1u);
        EXPECT_EQ(game.levels()[0]->definition().id, id);
        // Back leaves for the tier menu; from there back to the main menu for the next road.
        app.backKey();
        EXPECT_TRUE(game.levels().empty());
        app.tapRole("back");
        app.tapRole("home");
        // The next round starts by tapping "game", so it must begin on the main menu.
        ASSERT_EQ(std::string(app.shell().current()->name), "MainMenu");
    }
}

// Every level screen names what it asks before its first note falls: the
// stroke under each lane, with the lane's coin, and the eight notes the
// chart opens with, each coin in its lane's row in the order they come.
TEST(LevelScreens, NameEachLanesStrokeAndShowTheOpeningPattern)
{
    const std::string path = std::string(TABUH_ASSET_DIR) + "/artwork/screens.json";
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    const Artwork art = Artwork::parse(ss.str(), path);
    const std::set<std::string> coins = {"D", "T", "C", "S"};
    for (const LevelDefinition& def : allLevels()) {
        SCOPED_TRACE(std::string(def.id));
        const Artwork::Screen* screen = art.screen(def.id);
        ASSERT_NE(screen, nullptr);
        for (const Lane& lane : def.lanes) {
            // A lane's x is 28 left of its centre. For a lane at 100 the text's centre must lie
            // between 127 and 129, and its box wholly between heights 349 and 473.
            const auto under = std::find_if(screen->texts.begin(), screen->texts.end(), [&](const auto& t) {
                const double centre = t.box.x + t.box.w / 2;
                return std::abs(centre - (lane.x + 28)) < 1 && t.box.y >= 349 && t.box.y + t.box.h <= 473;
            });
            ASSERT_NE(under, screen->texts.end()) << "no name under the lane at " << lane.x;
            // Searching backwards from position 0 can match only at the start, so this asks that
            // the text begin with the lane's symbol and a space.
            EXPECT_EQ(under->text.rfind(std::string(lane.symbol) + " ", 0), 0u) << under->text;
            EXPECT_GE(under->size, 14);
        }
        std::vector<Artwork::Image> pattern;
        // The width tells the small coins of the pattern from larger ones drawn with the same
        // names.
        for (const auto& im : screen->images)
            if (coins.count(im.name) && im.box.w < 20)
                pattern.push_back(im);
        ASSERT_EQ(pattern.size(), 8u);
        // Left to right is playing order; the order of images in the file is not relied on.
        std::sort(pattern.begin(), pattern.end(), [](const auto& a, const auto& b) { return a.box.x < b.box.x; });
        // The first coin's height is taken as row 0 below, which holds only if the first note is
        // in lane 0.
        ASSERT_EQ(def.chart[0].lane, 0) << "every chart opens in lane 0, the top row";
        const double top = pattern[0].box.y;
        for (std::size_t i = 0; i < 8; ++i) {
            const int lane = def.chart[i].lane;
            EXPECT_EQ(pattern[i].name, def.lanes[std::size_t(lane)].symbol) << "note " << i;
            // Rows stand 18 apart, so a coin 36 below the first is in row 2. Rounding forgives
            // offsets of less than half a row.
            const int row = int(std::lround((pattern[i].box.y - top) / 18));
            EXPECT_EQ(row, lane) << "note " << i << " stands in its lane's row";
        }
    }
}

// A learner hears their own stroke: in every level played perfectly, the
// mix in the 250 ms after each catch, less the caught stroke itself, is at
// least 6 dB under that stroke (the level's song goes down under its own
// catches; a pad's stroke lowers nothing).
TEST(CaughtStrokes, StandSixDecibelsOverTheBackingInEveryLevel)
{
    for (const LevelDefinition& def : allLevels()) {
        SCOPED_TRACE(std::string(def.id));
        VirtualClock clock;
        FileAssetReader reader{TABUH_ASSET_DIR};
        AppCore core{clock, reader};
        HeadlessMixer mixer{clock};
        core.audio().attach(&mixer);
        SoundLog log(core.audio());
        core.app().runFrames(kIntroFrames);
        mixer.startRecording();
        core.app().showScreen(def.id);
        const CatchLevel& level = *core.game().levels().at(0);
        Autoplayer(core.app(), level).playOut(level.createdMs() + 60000);
        ASSERT_EQ(level.state(), CatchLevel::State::Won);
        // Longer than the 250 ms window, so the last measured stroke has its whole window in the
        // recording.
        core.app().advanceTo(clock.nowMs() + 300);
        mixer.catchUp();
        const std::vector<float>& mix = mixer.recorded();
        constexpr std::int64_t kWindow = 12000;  // 250 ms
        // Starts far above any real ratio so the first stroke replaces it. With no strokes it
        // would stay there and pass, which is why the number of catches is checked too.
        double worst = 1e9;
        int catches = 0;
        std::vector<SoundLog::Event> strokes;
        for (const auto& e : log.take())
            if (e.op == "play" && e.name != def.song)
                strokes.push_back(e);
        strokes.pop_back();  // the winning catch: the win stops its stroke with every sound
        for (const auto& e : strokes) {
            const SoundData& stroke = core.assets().newSound(e.name).data();
            // The stroke's first frame counted from the start of the recording: frame 60000 in a
            // recording begun at 48000 is 12000, which is sample 24000 in the interleaved stereo
            // mix.
            const std::int64_t at = HeadlessMixer::frameAt(e.t) - mixer.recordingStartFrame();
            double own = 0, rest = 0;
            ASSERT_LE((at + kWindow) * 2, std::int64_t(mix.size()));
            for (std::int64_t f = 0; f < kWindow; ++f)
                for (int c = 0; c < 2; ++c) {
                    const double x = f < std::int64_t(stroke.frames()) ? stroke.sample(std::size_t(f)) : 0.0;
                    // Taking the stroke's own sample away leaves the song and the tails of other
                    // strokes. Past the stroke's end x is 0, so the whole mix counts as rest.
                    const double r = mix[std::size_t((at + f) * 2 + c)] - x;
                    own += x * x;
                    rest += r * r;
                }
            // An energy ratio in decibels: a stroke with four times the energy of the rest scores
            // about 6.02 and just passes. The floor avoids dividing by zero when nothing else
            // sounds.
            worst = std::min(worst, 10 * std::log10(own / std::max(rest, 1e-12)));
            ++catches;
        }
        EXPECT_GE(catches, 34);
        EXPECT_GE(worst, 6.0);
        // The mixer is declared after the core and so destroyed before it; detaching keeps the
        // audio from holding a pointer to a dead mixer.
        core.audio().attach(nullptr);
    }
}

}  // namespace
