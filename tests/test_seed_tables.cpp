// The product's fixed tables held to the tests' own copy of them, field by
// field: the screen map (sections, buttons, entry actions, Back actions),
// the video players' screens, the 24 level records with their charts, and
// the asset catalogue's names. First, the copy is checked against what its
// tables say about themselves, so that a slip in it is caught here too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screen_map.h"
#include "assets/asset_catalogue.h"
#include "game/level_tables.h"
#include "level_print.h"
#include "seed_tables.h"
#include "video/player_settings.h"

namespace {

// Takes a copy, so the caller's order survives. Duplicates are kept, so comparing two sorted lists
// also catches a name that one of them holds twice, which comparing sets would miss.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

template <class Range>
std::vector<std::string> strings(const Range& r)
{
    std::vector<std::string> out;
    for (const auto& s : r)
        out.push_back(std::string(s));
    return out;
}

// Counts the notes of each lane. The lookup goes through at(), so a lane beyond the given number
// throws instead of writing past the vector; a negative one turns into a huge index and throws
// too.
std::vector<int> perLane(const std::vector<seed::Note>& chart, std::size_t lanes)
{
    std::vector<int> n(lanes, 0);
    for (const auto& e : chart)
        ++n.at(std::size_t(e.lane));
    return n;
}

// ---- [SECTION] The copy agrees with itself ----------------------------------

TEST(SeedCopy, SeventyFourScreensEachInOneSection)
{
    // The size counts the names and the set's size rules out repeats: 74 entries with one name
    // listed twice would give a set of 73.
    const auto all = seed::allScreens();
    EXPECT_EQ(all.size(), 74u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 74u);
    // Every screen a button shows, and every screen with buttons, is one of them.
    for (const auto& b : seed::buttons()) {
        EXPECT_FALSE(seed::sectionOf(b.screen).empty()) << b.screen;
        if (b.action == seed::Action::Show) {
            EXPECT_FALSE(seed::sectionOf(b.target).empty()) << b.screen << " / " << b.role << " -> " << b.target;
        }
    }
    for (const auto& a : seed::backActions()) {
        EXPECT_FALSE(seed::sectionOf(a.owner).empty()) << a.owner;
        // A Back action may have an empty target, which names no screen, so there is no section to
        // look up for it.
        if (!a.target.empty()) {
            EXPECT_FALSE(seed::sectionOf(a.target).empty()) << a.owner << " -> " << a.target;
        }
    }
}

TEST(SeedCopy, EachLevelScreenIsEnteredOnlyFromItsScreenAndNamesItsTiersMenu)
{
    for (const auto& l : seed::levelScreens()) {
        SCOPED_TRACE(l.level);
        // A list rather than a set: two buttons leading to the same level would fail here even if
        // both sat on the expected screen.
        std::vector<std::string> from;
        for (const auto& b : seed::buttons())
            if (b.action == seed::Action::Show && b.target == l.level)
                from.push_back(b.screen);
        EXPECT_EQ(from, std::vector<std::string>{l.enteredFrom});
        EXPECT_EQ(l.tierMenu, seed::level(l.level).tier + "Menu");
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(seed::backActionOf(l.level), nullptr);
        EXPECT_EQ(seed::backActionOf(l.level)->target, l.tierMenu);
        EXPECT_TRUE(seed::buttonsOf(l.level).empty()) << "level screens have no buttons";
    }
    std::vector<std::string> ids;
    for (const auto& l : seed::levels())
        ids.push_back(l.id);
    std::vector<std::string> screens;
    for (const auto& l : seed::levelScreens())
        screens.push_back(l.level);
    EXPECT_EQ(sorted(ids), sorted(screens));
}

TEST(SeedCopy, PadScreensAreReachedFromTheirPageAndPlayTheStrokesThatNameThem)
{
    // Turns the pad screens' table round, from screen to strokes into stroke to screens, so that
    // it can be held against the screens each stroke lists for itself.
    std::map<std::string, std::set<std::string>> byStroke;
    for (const auto& p : seed::padScreens()) {
        EXPECT_FALSE(seed::roleShowing(p.page, p.screen).empty()) << p.page << " does not show " << p.screen;
        for (const auto& s : p.pads)
            byStroke[s].insert(p.screen);
    }
    EXPECT_FALSE(seed::roleShowing("EnsemblePageB", seed::kInertPadScreen).empty());
    std::set<std::string> names;
    for (const auto& s : seed::strokes()) {
        names.insert(s.name);
        // Looking up a stroke that no pad plays adds an empty entry to byStroke. The 13 counted
        // below therefore cover the strokes on pads and the listed ones together, and the last
        // loop makes sure that no pad plays an unlisted stroke.
        EXPECT_EQ(std::set<std::string>(s.padScreens.begin(), s.padScreens.end()), byStroke[s.name]) << s.name;
    }
    EXPECT_EQ(byStroke.size(), 13u);
    for (const auto& [stroke, screens] : byStroke)
        EXPECT_TRUE(names.count(stroke)) << stroke;
}

TEST(SeedCopy, EveryLaneShowsTheNotePictureOfItsStrokesFirstLetter)
{
    // Pairs of picture and hit sound, gathered from the levels and from the picture table. Their
    // equality works both ways: a lane may not use an unlisted pair, and a listed pair must occur
    // in some level.
    std::set<std::pair<std::string, std::string>> used, listed;
    for (const auto& n : seed::notePictures())
        for (const auto& s : n.hitSounds)
            listed.insert({n.name, s});
    std::set<std::string> hitSounds;
    for (const auto& l : seed::levels())
        for (const auto& lane : l.lanes) {
            used.insert({lane.symbol, lane.hitSound});
            hitSounds.insert(lane.hitSound);
            // The letter after the first underscore decides: "Rebana_tak" gives 't', so its lane
            // must show "T".
            const char first = lane.hitSound[lane.hitSound.find('_') + 1];
            EXPECT_EQ(lane.symbol, std::string(1, char(std::toupper(first)))) << l.id << " / " << lane.hitSound;
        }
    EXPECT_EQ(used, listed);
    const auto strokes = seed::strokeNames();
    EXPECT_EQ(hitSounds, std::set<std::string>(strokes.begin(), strokes.end())) << "the levels play all 13 strokes";
}

TEST(SeedCopy, LevelsKeepTheirTiersCommonValues)
{
    for (const auto& l : seed::levels()) {
        SCOPED_TRACE(l.id);
        const auto& chart = seed::chartOf(l);
        ASSERT_GE(l.lanes.size(), 2u);
        // A lane's position fixes its typestr: lane 0 is good, lane 1 bad and lane 2 sad, the last
        // being reached just by Easy_D_Jidor with its three lanes.
        for (std::size_t k = 0; k < l.lanes.size(); ++k)
            EXPECT_EQ(l.lanes[k].typestr, (std::vector<std::string>{"good", "bad", "sad"}[k]));
        EXPECT_EQ(l.lanes.size(), l.id == "Easy_D_Jidor" ? 3u : 2u);
        if (l.tier == "Easy") {
            EXPECT_TRUE(l.speed == 5.5 || l.speed == 7);
            EXPECT_EQ(chart.size(), 43u);
        } else if (l.tier == "Medium") {
            EXPECT_EQ(l.chart, "shared");
            EXPECT_EQ(l.winScore, l.id == "Medium_Icik" ? 3500 : 4000);
        } else {
            // This branch receives whatever is neither Easy nor Medium, so a misspelt tier stops
            // here instead of being judged by Hard's values.
            ASSERT_EQ(l.tier, "Hard");
            EXPECT_EQ(l.speed, 5);
            EXPECT_EQ(l.chart, "hard");
            EXPECT_EQ(l.lanes[1].x, 450);
        }
    }
}

TEST(SeedCopy, ChartsFollowTheirStatedTimingAndLaneCounts)
{
    // The lane counts of a row add up to its notes, as in 16 + 19 + 8 = 43 for jidor; a change to
    // a chart has to keep both in step.
    struct Row {
        const char* chart;
        std::size_t notes;
        std::vector<int> perLane;
    };
    for (const Row& r : {Row{"shared", 43, {21, 22}}, Row{"jidor", 43, {16, 19, 8}}, Row{"balasik", 43, {17, 26}},
             Row{"hard", 51, {23, 28}}}) {
        SCOPED_TRACE(r.chart);
        const auto& c = seed::chart(r.chart);
        // Fatal, and it ends the whole test, so the fixed indexes used on these charts further
        // down stay within them.
        ASSERT_EQ(c.size(), r.notes);
        EXPECT_EQ(perLane(c, r.perLane.size()), r.perLane);
        // Strictly rising: two notes may not share a time, even on different lanes.
        for (std::size_t k = 1; k < c.size(); ++k)
            EXPECT_LT(c[k - 1].delayMs, c[k].delayMs) << "note " << k + 1;
    }

    // Shared and jidor: note i (from 0) at 500 + 1000 i; the shared lanes
    // are the cycle 0 1 1 0 0 0 1 1 five times, then 0 1 1.
    std::vector<int> cycle;
    // One cycle has four notes on each lane, so five make 20 and 20. The tail 0 1 1 brings them to
    // 21 and 22, the counts in the row for shared above.
    for (int k = 0; k < 5; ++k)
        cycle.insert(cycle.end(), {0, 1, 1, 0, 0, 0, 1, 1});
    std::vector<int> sharedLanes = cycle;
    sharedLanes.insert(sharedLanes.end(), {0, 1, 1});
    for (const char* name : {"shared", "jidor"}) {
        const auto& c = seed::chart(name);
        // With i from 0, the last of the 43 notes falls at 500 + 1000 * 42 = 42500.
        for (std::size_t i = 0; i < c.size(); ++i)
            EXPECT_EQ(c[i].delayMs, 500 + 1000 * int(i)) << name << " note " << i + 1;
    }
    std::vector<int> lanes;
    for (const auto& e : seed::chart("shared"))
        lanes.push_back(e.lane);
    EXPECT_EQ(lanes, sharedLanes);

    // Balasik: notes 1 to 12 500 or 700 ms apart (1000 between 10 and 11),
    // nothing from 6700 to 12500, then every 1000 ms to 42500.
    const auto& b = seed::chart("balasik");
    // k counts from 0, so k == 10 is the gap between notes 10 and 11, the single one of 1000 ms.
    for (std::size_t k = 1; k < 12; ++k) {
        const int step = b[k].delayMs - b[k - 1].delayMs;
        EXPECT_TRUE(k == 10 ? step == 1000 : step == 500 || step == 700) << "note " << k + 1;
    }
    // The steps alone would leave the starting time and the mix of 500 and 700 open; this pins
    // where they end.
    EXPECT_EQ(b[11].delayMs, 6700);
    for (std::size_t k = 12; k < b.size(); ++k)
        EXPECT_EQ(b[k].delayMs, 12500 + 1000 * int(k - 12)) << "note " << k + 1;

    // Hard: notes 1 to 34 every 500 ms, then the stated steps to 30000; the
    // lanes are the cycle five times, then 0 1 1 0 1 1 0 1 1 1 1.
    const auto& h = seed::chart("hard");
    std::vector<int> times;
    // The 34 even notes end at 17000. The 17 steps that follow add 13000, which gives 51 notes
    // ending at 30000.
    for (int n = 1; n <= 34; ++n)
        times.push_back(500 * n);
    for (int step : {700, 700, 700, 700, 1700, 700, 500, 800, 700, 700, 700, 700, 700, 700, 800, 1000, 500})
        times.push_back(times.back() + step);
    // Forty lanes from the cycle and eleven from the tail make 51. The tail has three 0s and eight
    // 1s, hence the 23 and 28 in the row for hard.
    std::vector<int> hardLanes = cycle;
    hardLanes.insert(hardLanes.end(), {0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1});
    std::vector<int> hTimes, hLanes;
    for (const auto& e : h) {
        hTimes.push_back(e.delayMs);
        hLanes.push_back(e.lane);
    }
    EXPECT_EQ(hTimes, times);
    EXPECT_EQ(hLanes, hardLanes);
}

// ---- [SECTION] The screen map ---------------------------------------------

const char* sectionName(Section s)
{
    // Has no default, so a compiler that checks switches over enums can point out a missing
    // section. A value outside the enum falls through to "?", which matches no section of the
    // copy.
    switch (s) {
    case Section::Shell:
        return "Shell";
    case Section::Ensembles:
        return "Ensembles";
    case Section::Game:
        return "Game";
    case Section::Info:
        return "Info";
    case Section::Videos:
        return "Videos";
    }
    return "?";
}

TEST(ProductTables, TheScreenMapHasTheSeventyFourScreensOnceInTheirSections)
{
    std::vector<std::string> names;
    for (const auto& s : ScreenMap::all()) {
        names.push_back(std::string(s.name));
        EXPECT_EQ(sectionName(s.section), seed::sectionOf(s.name)) << s.name;
        // Compares addresses: find must return the table's own entry, not an equal one. A name
        // listed twice would fail too, as one lookup cannot return both entries.
        EXPECT_EQ(ScreenMap::find(s.name), &s);
    }
    EXPECT_EQ(names.size(), 74u);
    EXPECT_EQ(sorted(names), sorted(seed::allScreens()));
    EXPECT_EQ(ScreenMap::find("Nowhere"), nullptr);
}

TEST(ProductTables, EveryScreenWiresTheButtonsOfTheCopyInOrder)
{
    for (const auto& s : ScreenMap::all()) {
        SCOPED_TRACE(std::string(s.name));
        // For this screen the flag is what counts; its buttons are not compared with the copy's.
        if (s.name == seed::kInertPadScreen) {
            EXPECT_TRUE(s.inert);
            continue;
        }
        EXPECT_FALSE(s.inert);
        const auto want = seed::buttonsOf(s.name);
        // Fatal, because the loop indexes both lists by the copy's length.
        ASSERT_EQ(s.buttons.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            const ButtonDef& b = s.buttons[i];
            const seed::Button& w = want[i];
            EXPECT_EQ(b.role, w.role) << "button " << i;
            // Translates the copy's action into the product's kind; what is neither Show nor Play
            // is expected to be Quit.
            const ActionKind kind = w.action == seed::Action::Show   ? ActionKind::Show
                                    : w.action == seed::Action::Play ? ActionKind::Play
                                                                     : ActionKind::Quit;
            EXPECT_EQ(b.kind, kind) << w.role;
            EXPECT_EQ(b.arg, w.target) << w.role;
            // Skipped when the roles already differ, which has been reported above. Since the
            // address must match, two buttons of one screen cannot share a role.
            if (b.role == w.role) {
                EXPECT_EQ(ScreenMap::findButton(s, w.role), &b) << w.role;
            }
        }
    }
}

TEST(ProductTables, EntryActionsAndBackActionsAreThoseOfTheCopy)
{
    const auto players = seed::playerScreens();
    for (const auto& s : ScreenMap::all()) {
        SCOPED_TRACE(std::string(s.name));
        const bool isLevel = std::any_of(seed::levelScreens().begin(), seed::levelScreens().end(),
            [&](const auto& l) { return l.level == s.name; });
        // A level screen carries its own name as its level; other screens must leave the field
        // empty.
        EXPECT_EQ(s.level, isLevel ? s.name : "");
        EXPECT_EQ(s.videoPlayer, std::find(players.begin(), players.end(), s.name) != players.end());
        const seed::BackAction* back = seed::backActionOf(s.name);
        // The flag is checked apart from the target because an empty target alone is ambiguous: it
        // can mean no Back action or one that names no screen.
        EXPECT_EQ(s.backAction, back != nullptr);
        EXPECT_EQ(s.backTarget, back ? back->target : "");
    }
}

TEST(ProductTables, ThePlayersTableHasARowForEachScreenWithAPlayerPlayingItsInstrument)
{
    std::vector<std::string> table;
    for (const auto& p : playerSettings())
        table.push_back(std::string(p.screen));
    EXPECT_EQ(sorted(table), sorted(seed::playerScreens()));
    for (const auto& v : seed::videoScreens()) {
        const PlayerSettings* p = playerSettingsFor(v.screen);
        ASSERT_NE(p, nullptr) << v.screen;
        // Compares the video's name up to its last dot, so "a.b.mp4" would count as "a.b"; a name
        // without a dot is compared whole.
        EXPECT_EQ(p->video.substr(0, p->video.rfind('.')), v.instrument) << v.screen;
    }
}

// ---- [SECTION] The level records ------------------------------------------

Tier tierOf(const std::string& name)
{
    if (name == "Easy")
        return Tier::Easy;
    if (name == "Medium")
        return Tier::Medium;
    if (name == "Hard")
        return Tier::Hard;
    // An unknown tier throws rather than falling back to some tier, so a slip in the copy fails
    // the test with the bad name in the message.
    throw std::invalid_argument("no tier " + name);
}

TEST(ProductTables, TheLevelRecordsAreThoseOfTheCopyInTheirMenusOrder)
{
    const auto all = allLevels();
    // Fatal, since records are then paired by index. That pairing also makes the order of the
    // levels part of what is checked.
    ASSERT_EQ(all.size(), seed::levels().size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const seed::Level& w = seed::levels()[i];
        const LevelDefinition& d = all[i];
        SCOPED_TRACE(w.id);
        // The copy's record, written as the product's.
        std::vector<ChartEntry> notes;
        for (const auto& n : seed::chartOf(w))
            notes.push_back({n.delayMs, n.lane});
        // Filled by position, so this list must follow the member order of LevelDefinition. The
        // empty braces stand for the lanes, which the loop below appends one by one.
        LevelDefinition copy{w.id, tierOf(w.tier), w.speed, w.song, w.winScore, w.missPenalty, w.catcherX, w.catcherY,
            w.scoreTextSize, {}, notes};
        for (const auto& lane : w.lanes)
            copy.lanes.push_back({lane.typestr, lane.symbol, lane.x, lane.hitSound});
        EXPECT_EQ(d, copy);
        // Again an address check: findLevel has to point into the same storage that allLevels
        // exposes.
        EXPECT_EQ(findLevel(w.id), &d);
    }
    EXPECT_EQ(findLevel("Easy_D_Gong"), nullptr);
}

// ---- [SECTION] The catalogue's names --------------------------------------

TEST(ProductTables, TheCatalogueNamesExactlyTheCopysSoundsAndPictures)
{
    // Sorting leaves the catalogue free to choose its order, while a missing, extra or repeated
    // name still fails.
    EXPECT_EQ(sorted(AssetCatalogue::strokeNames()), sorted(seed::strokeNames()));
    EXPECT_EQ(sorted(AssetCatalogue::songNames()), sorted(seed::songNames()));
    EXPECT_EQ(sorted(AssetCatalogue::gamePictureNames()), sorted(seed::gamePictureNames()));
    EXPECT_EQ(sorted(AssetCatalogue::notePictureNames()), sorted(seed::notePictureNames()));
}

}  // namespace
