// The draw list the core builds from the app's state, on the virtual clock
// and without any painter: a pad's press and its one duration, the intro's
// frames and its hand-over to the main menu, the levels' stacking order,
// and the video player's bar, message and loading looks.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/app_core.h"
#include "app_fixture.h"
#include "backends/headless/fake_video_backend.h"
#include "draw/stage_change.h"
#include "draw/stage_damage.h"
#include "looks/intro_look.h"
#include "looks/level_look.h"
#include "looks/scene_builder.h"
#include "pads/play_pad.h"
#include "video/video_players.h"

namespace {

const std::string kVideoDir = std::string(TABUH_ASSET_DIR) + "/videos";

DrawList build(const App& app, const VideoPlayers* players = nullptr) { return SceneBuilder::build(app, players); }

// The first item's layer key, or "(none)" if the list does not begin with a reusable part.
std::string layerKey(const DrawList& list)
{
    if (list.items().empty())
        return "(none)";
    const auto* begin = std::get_if<LayerBegin>(&list.items().front());
    return begin ? begin->key : "(none)";
}

// The items above the current screen's reusable part (the levels' and the player's).
std::vector<DrawItem> aboveTheScreen(const DrawList& list)
{
    const auto& items = list.items();
    auto end =
        std::find_if(items.begin(), items.end(), [](const DrawItem& i) { return std::holds_alternative<LayerEnd>(i); });
    return end == items.end() ? items : std::vector<DrawItem>(end + 1, items.end());
}

bool within(const Rect& inner, const Rect& outer)
{
    return inner.x >= outer.x - 1e-9 && inner.y >= outer.y - 1e-9 && inner.x + inner.w <= outer.x + outer.w + 1e-9 &&
           inner.y + inner.h <= outer.y + outer.h + 1e-9;
}

bool within(const std::vector<Point>& corners, const Rect& outer)
{
    return std::all_of(corners.begin(), corners.end(), [&](const Point& p) {
        return within(Rect{p.x, p.y, 0, 0}, outer);
    });
}

// ---- [SECTION] Pads ----------------------------------------------------------

struct PadScreen : AppFixture {
    PadScreen()
    {
        finishIntro();
        for (const char* role : {"ensembles", "next", "page A", "Rebana"})
            EXPECT_TRUE(app.tapRole(role)) << role;
    }
    // A finger goes down on the pad; returns the time of the strike.
    double strike(const std::string& role)
    {
        const Rect r = *app.buttonRect(role);
        const double at = clock.nowMs();
        app.pointerDown(1, r.x + r.w / 2, r.y + r.h / 2);
        app.pointerUp(1, r.x + r.w / 2, r.y + r.h / 2);
        return at;
    }
};

// The press shows from the strike for exactly kPadPressMs, and the app
// keeps redrawing for exactly as long; then the screen is as it was.
TEST(ScenePads, AStruckPadShowsItsPressForExactlyOneDuration)
{
    PadScreen f;
    ASSERT_EQ(f.screen(), "RebanaPadsA");
    f.app.advanceTo(f.clock.nowMs() + 100);
    const DrawList still = build(f.app);
    ASSERT_EQ(layerKey(still), "RebanaPadsA");
    EXPECT_FALSE(f.app.animating());

    const double struck = f.strike("Rebana_tak");
    struct Case {
        double ageMs;
        bool pressed;
    };
    const Case cases[] = {{0, true}, {1, true}, {kPadPressMs / 2, true}, {kPadPressMs - 1, true},
        {kPadPressMs - 0.01, true}, {kPadPressMs, false}, {kPadPressMs + 1, false}, {1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.ageMs));
        f.app.advanceTo(struck + c.ageMs);
        const DrawList now = build(f.app);
        EXPECT_EQ(now != still, c.pressed) << "the pressed look";
        EXPECT_EQ(layerKey(now), c.pressed ? "" : "RebanaPadsA") << "the screen is drawn afresh while the press shows";
        EXPECT_EQ(f.app.animating(), c.pressed) << "the app redraws while the press shows";
    }
}

// The press fades: its ring is strongest as the pad is struck and weakens until it goes.
TEST(ScenePads, ThePressFadesAsItGoes)
{
    PadScreen f;
    const double struck = f.strike("Rebana_dung");
    auto glow = [&](double age) {
        f.app.advanceTo(struck + age);
        int alpha = 0;
        const DrawList list = build(f.app);
        for (const auto& item : list.items()) {
            const auto* ring = std::get_if<BandItem>(&item);
            if (ring && ring->colour.r == palette::kSaffron.r && ring->colour.g == palette::kSaffron.g &&
                ring->colour.b == palette::kSaffron.b)
                alpha = std::max(alpha, int(ring->colour.a));
        }
        return alpha;
    };
    const int a0 = glow(0), a1 = glow(kPadPressMs / 3), a2 = glow(kPadPressMs * 2 / 3), a3 = glow(kPadPressMs);
    EXPECT_GT(a0, a1);
    EXPECT_GT(a1, a2);
    EXPECT_GT(a2, 0);
    EXPECT_EQ(a3, 0);
}

// ---- [SECTION] The intro -----------------------------------------------------

// The intro's last frames are the main menu's first look, item for item, so
// the hand-over shows no jump.
TEST(SceneIntro, TheLastIntroFrameIsTheMainMenusLook)
{
    AppFixture f;
    f.app.runFrames(kIntroFrames - 1);
    ASSERT_EQ(f.app.introFrame(), kIntroFrames - 1);
    const DrawList last = build(f.app);
    f.app.runFrames(1);
    ASSERT_EQ(f.screen(), "MainMenu");
    const DrawList menu = build(f.app);
    EXPECT_EQ(layerKey(menu), "MainMenu");
    EXPECT_TRUE(last == menu);

    AppFixture fresh;
    EXPECT_FALSE(build(fresh.app) == menu) << "the first frame is the intro's own";
}

// What the intro draws itself: the whole list (its ground a kept part
// under what moves), or what lies over the main menu's kept part.
std::vector<DrawItem> drawnByTheIntro(const DrawList& list)
{
    return layerKey(list) == "MainMenu" ? aboveTheScreen(list) : list.items();
}

// The items of the list's opening kept part, its markers left out.
std::vector<DrawItem> keptPart(const DrawList& list)
{
    const auto& items = list.items();
    auto end =
        std::find_if(items.begin(), items.end(), [](const DrawItem& i) { return std::holds_alternative<LayerEnd>(i); });
    return layerKey(list) == "(none)" || end == items.end() ? std::vector<DrawItem>()
                                                            : std::vector<DrawItem>(items.begin() + 1, end);
}

struct IntroCase {
    int frame;
    std::vector<std::string> shown, hidden;
    bool menu;  // the main menu is drawn under the intro
};

// What each phase of the intro shows: the drum alone, the instruments
// under the name, the name gliding while the menu fades in.
TEST(SceneIntro, EachPhaseShowsItsPictures)
{
    const IntroCase cases[] = {
        {1, {"bg_shell", "inst_rebana"}, {"logo", "inst_ketipung"}, false},
        {40, {"inst_rebana", "inst_ketipung"}, {"logo", "inst_basbanjari"}, false},
        {90, {"logo", "inst_ketipung", "inst_basbanjari"}, {}, false},
        {IntroLook::kMenuFrom, {"logo", "inst_ketipung"}, {}, false},
        {IntroLook::kMenuFrom + 1, {"logo", "bg_shell"}, {}, true},
        {IntroLook::kGlideFrom + IntroLook::kGlideFrames, {"logo", "bg_shell"}, {"inst_rebana", "inst_ketipung"}, true},
        {IntroLook::kMenuFrom + IntroLook::kMenuFrames, {}, {"logo", "bg_shell", "inst_rebana", "inst_ketipung"}, true},
    };
    AppFixture f;
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        f.app.runFrames(c.frame - at);
        at = c.frame;
        ASSERT_EQ(f.app.introFrame(), c.frame);
        const DrawList list = build(f.app);
        std::vector<std::string> drawn;
        for (const auto& item : drawnByTheIntro(list))
            if (const auto* pic = std::get_if<PictureItem>(&item))
                drawn.push_back(pic->asset);
        for (const auto& p : c.shown)
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), p), drawn.end()) << p << " is missing";
        for (const auto& p : c.hidden)
            EXPECT_EQ(std::find(drawn.begin(), drawn.end(), p), drawn.end()) << p << " shows";
        EXPECT_EQ(layerKey(list), c.menu ? "MainMenu" : IntroLook::kGroundKey);
    }
}

// The intro's own pictures are decoded at start in the order its frames
// first draw them (the first frame waits only for its own), and each of
// them is drawn by some frame.
TEST(SceneIntro, ItsPicturesAreListedInTheOrderItFirstDrawsThem)
{
    AppFixture f;
    const std::vector<std::string>& listed = AppCore::introPictures();
    std::vector<std::string> firstDrawn;
    f.app.runFrames(1);
    for (int frame = 1; frame < kIntroFrames; ++frame) {
        ASSERT_EQ(f.app.introFrame(), frame);
        for (const auto& item : drawnByTheIntro(build(f.app)))
            if (const auto* pic = std::get_if<PictureItem>(&item))
                if (std::find(firstDrawn.begin(), firstDrawn.end(), pic->asset) == firstDrawn.end())
                    firstDrawn.push_back(pic->asset);
        f.app.runFrames(1);
    }
    std::erase_if(firstDrawn,
        [&](const std::string& p) { return std::find(listed.begin(), listed.end(), p) == listed.end(); });
    EXPECT_EQ(firstDrawn, listed);
}

// Every frame of the intro opens with a kept part that covers the whole
// stage (its ground, then the menu's look), which stays item for item the
// same while its key does; and draws only pictures that are decoded before
// the intro starts.
TEST(SceneIntro, EveryFrameCoversTheStageAndShowsOnlyEarlyPictures)
{
    AppFixture f;
    std::set<std::string> early(AppCore::introPictures().begin(), AppCore::introPictures().end());
    const Artwork::Screen* menu = f.app.artwork().screen("MainMenu");
    ASSERT_NE(menu, nullptr);
    std::set<std::string> menuPictures{menu->background};
    for (const auto& img : menu->images)
        menuPictures.insert(img.name);
    for (const auto& [role, b] : menu->buttons)
        menuPictures.insert(b.icon);
    std::map<std::string, std::vector<DrawItem>> kept;  // each key's part as first drawn
    f.app.runFrames(1);
    for (int frame = 1; frame < kIntroFrames; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(f.app.introFrame(), frame);
        const DrawList list = build(f.app);
        ASSERT_GT(list.items().size(), 3u);
        const std::string key = layerKey(list);
        EXPECT_EQ(key, frame > IntroLook::kMenuFrom ? "MainMenu" : IntroLook::kGroundKey);
        const auto [part, first] = kept.try_emplace(key, keptPart(list));
        EXPECT_TRUE(first || part->second == keptPart(list)) << "the part kept as \"" << key << "\" changed";
        // The ground beside the stage, then the stage's own, both opaque.
        const auto* ground = std::get_if<GroundItem>(&list.items()[1]);
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->asset, "bg_shell");
        EXPECT_EQ(ground->colour.a, 255);
        const auto* fill = std::get_if<FillItem>(&list.items()[2]);
        ASSERT_NE(fill, nullptr);
        EXPECT_TRUE(fill->box == (Rect{0, 0, kStageWidth, kStageHeight}));
        EXPECT_EQ(fill->colour.a, 255);
        bool inLayer = false;
        for (const auto& item : list.items()) {
            if (std::holds_alternative<LayerBegin>(item)) {
                inLayer = true;
            } else if (std::holds_alternative<LayerEnd>(item)) {
                inLayer = false;
            } else if (const auto* p = std::get_if<PictureItem>(&item)) {
                EXPECT_TRUE(early.count(p->asset) || (inLayer && key == "MainMenu" && menuPictures.count(p->asset)))
                    << p->asset;
            }
        }
        f.app.runFrames(1);
    }
}

// ---- [SECTION] Levels --------------------------------------------------------

// The stacking order of every container's nodes, bottom first, as the list
// must draw them: pictures by asset, texts by their text.
std::vector<std::string> stackOf(const Stage& stage)
{
    std::vector<std::string> out;
    for (const auto& c : stage.containers())
        for (const auto& node : c->children()) {
            if (const auto* p = dynamic_cast<const Picture*>(node.get())) {
                out.push_back(p->asset());
            } else if (const auto* t = dynamic_cast<const TextBox*>(node.get()); t && !t->text().empty()) {
                out.push_back(t->text());
            }
        }
    return out;
}

// Whether a picture is one of the levels' drawn feedback, not a node of a container.
bool feedbackPicture(const std::string& asset)
{
    const auto& names = AppCore::feedbackPictures();
    return std::find(names.begin(), names.end(), asset) != names.end();
}

// The pictures and texts above the screen, the levels' drawn feedback left out.
std::vector<std::string> drawnAbove(const DrawList& list)
{
    std::vector<std::string> out;
    for (const auto& item : aboveTheScreen(list)) {
        if (const auto* p = std::get_if<PictureItem>(&item); p && !feedbackPicture(p->asset))
            out.push_back(p->asset);
        else if (const auto* t = std::get_if<TextItem>(&item))
            out.push_back(t->text);
    }
    return out;
}

// A level's notes, catcher and score are drawn above its screen in the
// container's stacking order; a raised node moves to the top of the list,
// and a newer container lies above an older one.
TEST(SceneLevels, ALevelIsDrawnInStackingOrderAboveItsScreen)
{
    AppFixture f;
    f.finishIntro();
    for (const char* role : {"game", "Easy", "Icik"})
        ASSERT_TRUE(f.app.tapRole(role)) << role;
    ASSERT_EQ(f.app.stage().containers().size(), 1u);
    const Container& level = *f.app.stage().containers().front();
    auto shownPictures = [&] {
        return std::count_if(level.children().begin(), level.children().end(),
            [](const auto& node) { return dynamic_cast<const Picture*>(node.get()) != nullptr; });
    };
    for (int i = 0; i < 2000 && shownPictures() < 3; ++i)
        f.app.runFrames(1);
    ASSERT_GE(shownPictures(), 3) << "the catchers and a note";

    DrawList list = build(f.app);
    EXPECT_EQ(layerKey(list), "Easy_D_Icik");
    EXPECT_EQ(drawnAbove(list), stackOf(f.app.stage()));
    std::vector<const Picture*> placed;
    for (const auto& node : level.children())
        if (const auto* p = dynamic_cast<const Picture*>(node.get()))
            placed.push_back(p);
    const std::vector<DrawItem> above = aboveTheScreen(list);
    std::vector<const PictureItem*> drawn;
    for (const auto& item : above)
        if (const auto* p = std::get_if<PictureItem>(&item); p && !feedbackPicture(p->asset))
            drawn.push_back(p);
    ASSERT_EQ(drawn.size(), placed.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_TRUE(drawn[i]->box == placed[i]->bounds()) << drawn[i]->asset << " is drawn where it stands";
        EXPECT_EQ(drawn[i]->alpha, 255);
    }

    // The catcher, at the bottom, raised: drawn last.
    auto catcher = level.children().front();
    f.app.stage().containers().front()->raise(catcher);
    list = build(f.app);
    EXPECT_EQ(drawnAbove(list), stackOf(f.app.stage()));
    EXPECT_EQ(drawnAbove(list).back(), catcher->stackName());

    // A newer container with a score: above the level, set to fit its box.
    auto top = std::make_shared<Container>();
    auto score = std::make_shared<TextBox>("score", Rect{659, 68, 84, 40}, 40, true);
    score->setText("3500");
    top->raise(score);
    f.app.stage().addContainer(top);
    list = build(f.app);
    EXPECT_EQ(drawnAbove(list), stackOf(f.app.stage()));
    const auto* text = std::get_if<TextItem>(&list.items().back());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "3500");
    EXPECT_TRUE(text->fitWidth);
    EXPECT_FALSE(text->wrap);
    EXPECT_TRUE(text->box == score->box());
    EXPECT_EQ(text->pointSize, 40);
    EXPECT_TRUE(text->bold);
}

// ---- [SECTION] A level's drawn feedback --------------------------------------

// Items of a colour (whatever its opacity) above the screen, of one kind.
template <class T>
std::vector<T> itemsIn(const DrawList& list, Rgba colour)
{
    std::vector<T> out;
    for (const auto& item : aboveTheScreen(list))
        if (const auto* i = std::get_if<T>(&item);
            i && i->colour.r == colour.r && i->colour.g == colour.g && i->colour.b == colour.b)
            out.push_back(*i);
    return out;
}

// A band (a ring) of a colour centred on a point.
bool ringAt(const DrawList& list, Rgba colour, double cx, double cy)
{
    for (const auto& b : itemsIn<BandItem>(list, colour))
        if (std::abs(b.box.x + b.box.w / 2 - cx) < 0.5 && std::abs(b.box.y + b.box.h / 2 - cy) < 0.5)
            return true;
    return false;
}

struct LevelRun {
    AppFixture f;
    CatchLevel* level = nullptr;
    // A running level of the record, the pointer at x.
    LevelRun(const LevelDefinition& def, double pointerX)
    {
        f.finishIntro();
        f.app.setPointerX(pointerX);
        level = &f.core.game().startLevel(def);
    }
    // Runs frames until the condition holds (at most ten seconds of them).
    bool runUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 600 && !done(); ++i)
            f.app.runFrames(1);
        return done();
    }
};

// One lane at x 250 whose notes a catcher at x 230 catches and one at 600 misses.
const ChartEntry kThreeNotes[] = {{500, 0}, {1500, 0}, {2500, 0}};
LevelDefinition threeNotes(int winScore, int missPenalty)
{
    return {"Test_Three", Tier::Easy, 7, "Easy_R1", winScore, missPenalty, 1, 325, 40,
        {{"good", "D", 250, "Rebana_dung"}}, kThreeNotes};
}

// A catch bursts at the catcher and a miss flares on the miss line, each for
// exactly its duration; the miss that loses the level flares too, and the
// catch that wins it is left to the win picture.
TEST(SceneLevelFeedback, ACatchBurstsAndAMissPulsesForTheirDurations)
{
    struct Case {
        const char* what;
        double pointerX;
        int missPenalty;
        Rgba colour;  // the ring's
        double lastsMs;
        CatchLevel::State after;
    };
    const Case cases[] = {
        {"a catch", 230, 0, palette::kSaffron, LevelLook::kBurstMs, CatchLevel::State::Playing},
        {"a miss that costs nothing", 600, 0, palette::kCoral, LevelLook::kPulseMs, CatchLevel::State::Playing},
        {"a miss that loses the level", 600, 1000, palette::kCoral, LevelLook::kPulseMs, CatchLevel::State::Lost},
        {"the catch that wins the level", 230, 0, palette::kSaffron, 0, CatchLevel::State::Won},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelDefinition def = threeNotes(c.after == CatchLevel::State::Won ? 100 : 10000, c.missPenalty);
        LevelRun run(def, c.pointerX);
        const CatchLevel& level = *run.level;
        const auto& fb = level.feedback();
        const bool catching = c.colour == palette::kSaffron;
        ASSERT_TRUE(run.runUntil([&] { return fb.catches + fb.misses > 0; }));
        EXPECT_EQ(fb.catches, catching ? 1 : 0);
        EXPECT_EQ(fb.misses, catching ? 0 : 1);
        EXPECT_EQ(level.state(), c.after);
        const auto& moment = catching ? fb.lastCatch : fb.lastMiss;
        ASSERT_TRUE(moment.has_value());
        EXPECT_EQ(moment->atMs, run.f.clock.nowMs());
        const double cy = catching ? level.catcher->y() + level.catcher->height() / 2
                                   : CatchLevel::kMissLine.y + CatchLevel::kMissLine.h / 2;
        EXPECT_NEAR(moment->x, catching ? c.pointerX + level.catcher->width() / 2 : 250 + 28, 1e-9);
        const bool shows = c.lastsMs > 0;
        EXPECT_EQ(ringAt(build(run.f.app), c.colour, moment->x, cy), shows) << "as it happens";
        if (!shows)
            continue;
        run.f.app.advanceTo(moment->atMs + c.lastsMs - 1);
        EXPECT_TRUE(ringAt(build(run.f.app), c.colour, moment->x, cy)) << "just before its end";
        run.f.app.advanceTo(moment->atMs + c.lastsMs);
        EXPECT_FALSE(ringAt(build(run.f.app), c.colour, moment->x, cy)) << "at its end";
    }
}

// The marker under the lanes stands where the pointer is, from the first frame.
TEST(SceneLevelFeedback, TheMarkerShowsWhereThePointerIsBeforeTheFirstNote)
{
    for (double x : {0.0, 300.0, 690.0}) {
        SCOPED_TRACE(x);
        const LevelDefinition def = threeNotes(10000, 0);
        LevelRun run(def, x);
        run.f.app.runFrames(1);
        ASSERT_TRUE(run.level->objects.empty()) << "before the first note";
        const double cx = x + run.level->catcher->width() / 2;
        const auto markers = itemsIn<PolygonItem>(build(run.f.app), palette::kSaffron);
        ASSERT_FALSE(markers.empty());
        const auto& tip = markers.front().corners.front();
        EXPECT_NEAR(tip.x, cx, 1e-9);
        EXPECT_GT(tip.y, CatchLevel::kOverlayRect.y + CatchLevel::kOverlayRect.h) << "under the lanes";
    }
}

// The meter fills with the score toward the goal and turns slate, its flag
// struck through, once the notes left cannot reach the goal; a song that
// ends with neither a win nor a loss shows its end picture.
TEST(SceneLevelFeedback, TheMeterSaysWhenTheGoalIsOutOfReachAndTheEndIsShown)
{
    struct Case {
        const char* what;
        double pointerX;
        int winScore;
        int notesSeen;  // catches and misses to run to
        bool reachable;
        double progress;
    };
    const Case cases[] = {
        {"catching: on the way", 230, 300, 1, true, 1.0 / 3},
        {"a miss when every note was needed", 600, 300, 1, false, 0},
        {"a miss with room to spare", 600, 100, 1, true, 0},
        {"two catches of three", 230, 300, 2, true, 2.0 / 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelDefinition def = threeNotes(c.winScore, 0);
        LevelRun run(def, c.pointerX);
        const auto& fb = run.level->feedback();
        ASSERT_TRUE(run.runUntil([&] { return fb.catches + fb.misses >= c.notesSeen; }));
        EXPECT_EQ(LevelLook::goalReachable(*run.level), c.reachable);
        EXPECT_NEAR(LevelLook::progress(*run.level), c.progress, 1e-9);
        std::set<std::string> shown;
        for (const auto& item : aboveTheScreen(build(run.f.app)))
            if (const auto* p = std::get_if<PictureItem>(&item))
                shown.insert(p->asset);
        EXPECT_EQ(shown.count(LevelLook::kMeterTrack), c.reachable ? 1u : 0u);
        EXPECT_EQ(shown.count(LevelLook::kMeterTrackOut), c.reachable ? 0u : 1u);
        EXPECT_EQ(shown.count(LevelLook::kMeterFlag), c.reachable ? 1u : 0u);
        EXPECT_EQ(shown.count(LevelLook::kMeterFlagOut), c.reachable ? 0u : 1u) << "the flag struck through";
        EXPECT_EQ(shown.count(LevelLook::kMeterTicks), 1u);
    }
    // Played out, neither won nor lost: the end picture over the lanes.
    const LevelDefinition def = threeNotes(10000, 0);
    LevelRun run(def, 600);
    auto endShown = [&] {
        for (const auto& item : aboveTheScreen(build(run.f.app)))
            if (const auto* p = std::get_if<PictureItem>(&item); p && p->asset == LevelLook::kEndPicture)
                return p->box == CatchLevel::kOverlayRect;
        return false;
    };
    EXPECT_FALSE(endShown());
    ASSERT_TRUE(run.runUntil([&] { return run.level->state() == CatchLevel::State::Finished; }));
    EXPECT_TRUE(endShown());
}

// ---- [SECTION] Buttons under the pointer ---------------------------------------

TEST(SceneButtons, AButtonShowsAHeldFingerAndTheMouseOverIt)
{
    using Feel = App::ButtonFeel;
    struct Step {
        const char* what;
        std::function<void(App&, const Rect&)> act;
        Feel game, info;  // how the two buttons show it after the step
    };
    auto mid = [](const Rect& r) { return std::pair{r.x + r.w / 2, r.y + r.h / 2}; };
    const Step steps[] = {
        {"nothing yet", [](App&, const Rect&) {}, Feel::Idle, Feel::Idle},
        {"the mouse over it", [&](App& a, const Rect& r) { a.pointerMove(0, mid(r).first, mid(r).second); },
            Feel::Hovered, Feel::Idle},
        {"the mouse button down on it", [&](App& a, const Rect& r) { a.pointerDown(0, mid(r).first, mid(r).second); },
            Feel::Pressed, Feel::Idle},
        {"held and slid off it", [&](App& a, const Rect&) { a.pointerMove(0, 5, 5); }, Feel::Idle, Feel::Idle},
        {"slid back", [&](App& a, const Rect& r) { a.pointerMove(0, mid(r).first, mid(r).second); }, Feel::Pressed,
            Feel::Idle},
        {"the mouse leaves the window while held", [&](App& a, const Rect&) { a.pointerLeft(); }, Feel::Pressed,
            Feel::Idle},
        {"released off the button", [&](App& a, const Rect&) { a.pointerUp(0, 5, 5); }, Feel::Idle, Feel::Idle},
        {"the mouse over it again", [&](App& a, const Rect& r) { a.pointerMove(0, mid(r).first, mid(r).second); },
            Feel::Hovered, Feel::Idle},
        {"the mouse leaves the window", [&](App& a, const Rect&) { a.pointerLeft(); }, Feel::Idle, Feel::Idle},
        {"a finger down on it", [&](App& a, const Rect& r) { a.pointerDown(3, mid(r).first, mid(r).second); },
            Feel::Pressed, Feel::Idle},
        {"a finger moving over the other does not hover it",
            [&](App& a, const Rect&) {
                const Rect other = *a.buttonRect("info");
                a.pointerMove(4, other.x + 4, other.y + 4);
            },
            Feel::Pressed, Feel::Idle},
    };
    AppFixture f;
    f.finishIntro();
    const Rect game = *f.app.buttonRect("game");
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(f.app, game);
        EXPECT_EQ(f.app.buttonFeel("game"), s.game);
        EXPECT_EQ(f.app.buttonFeel("info"), s.info);
        const DrawList list = build(f.app);
        const std::string key = layerKey(list);
        EXPECT_EQ(key.find("game") != std::string::npos, s.game != Feel::Idle) << key;
        // Held: ringed in saffron; hovered: in light teal; idle: no ring around it.
        bool saffronRing = false, tealRing = false;
        for (const auto& item : list.items())
            if (const auto* b = std::get_if<BandItem>(&item);
                b && b->box.x < game.x && b->box.y < game.y + 3 && b->box.x + b->box.w > game.x + game.w) {
                saffronRing = saffronRing || b->colour == palette::kSaffron;
                tealRing = tealRing || b->colour == palette::kTeal300;
            }
        EXPECT_EQ(saffronRing, s.game == Feel::Pressed);
        EXPECT_EQ(tealRing, s.game == Feel::Hovered);
    }
    // Still on the main menu: nothing fired while the fingers were held.
    EXPECT_EQ(f.screen(), "MainMenu");
}

// A level's picture changes while its notes fall and only then: once it
// is lost, its notes cleared and its feedback settled, frame after frame
// describes the same stage, so a painter that draws only a changed stage
// draws nothing more.
TEST(SceneLevels, ALostLevelsStageStaysTheSameFromFrameToFrame)
{
    AppFixture f;
    f.finishIntro();
    for (const char* role : {"game", "Easy", "Icik"})
        ASSERT_TRUE(f.app.tapRole(role)) << role;
    f.app.setPointerX(-400);  // far from every lane: every note is missed
    ASSERT_EQ(f.core.game().levels().size(), 1u);
    const CatchLevel& level = *f.core.game().levels().front();
    StageChange change;
    int changed = 0, framesWithNotes = 0, changedWithNotes = 0;
    for (int i = 0; i < 60 * 120 && level.state() == CatchLevel::State::Playing; ++i) {
        f.app.runFrames(1);
        const DrawList list = build(f.app);
        const bool differs = change.differs(list, 800, 480, false);
        changed += differs;
        if (!level.objects.empty()) {
            ++framesWithNotes;
            changedWithNotes += differs;
        }
        change.shown(list, 800, 480);
    }
    ASSERT_EQ(level.state(), CatchLevel::State::Lost);
    EXPECT_GT(framesWithNotes, 0);
    EXPECT_EQ(changedWithNotes, framesWithNotes) << "a falling note moves every frame";
    EXPECT_GT(changed, 0);

    // The level's feedback on its loss animates for a moment; after that
    // nothing changes, though the level still runs its frames, and the app
    // says the picture is still (its loop sleeps as on a menu).
    ASSERT_TRUE(f.app.animating()) << "the miss's flare still fades";
    int lastChange = -1, stillFrames = 0;
    for (int i = 0; i < 600; ++i) {
        const bool still = !f.app.animating();
        f.app.runFrames(1);
        const DrawList list = build(f.app);
        if (change.differs(list, 800, 480, false)) {
            lastChange = i;
            EXPECT_FALSE(still) << "the stage changed at frame " << i << " after the app said it was still";
        }
        stillFrames += still;
        change.shown(list, 800, 480);
    }
    EXPECT_LT(lastChange, 120) << "the stage still changes " << lastChange << " frames after the loss";
    EXPECT_GT(stillFrames, 500) << "the ended level's end picture kept the loop waking for every frame";
    EXPECT_FALSE(f.app.animating());
}

// Where a new list may look different from the last: the boxes of what
// differs, within the stage, in a few pieces; the whole output where the
// ground beside the stage changed.
TEST(StageDamageTest, NamesTheBoxesOfWhatDiffers)
{
    const Rgba c{10, 20, 30, 255};
    auto screen = [&](std::function<void(DrawList&)> extra, const std::string& key = "menu") {
        DrawList l;
        l.ground("bg", c);
        l.beginLayer(key);
        l.picture("bg", {0, 0, 800, 480});
        l.fill({100, 100, 200, 100}, 8, c);
        l.endLayer();
        extra(l);
        l.fill({600, 400, 100, 50}, 0, c);
        return l;
    };
    const DrawList base = screen([](DrawList&) {});
    auto covers = [](const std::vector<Rect>& pieces, const Rect& r) {
        for (const Rect& p : pieces)
            if (p.x <= r.x && p.y <= r.y && p.x + p.w >= r.x + r.w && p.y + p.h >= r.y + r.h)
                return true;
        return false;
    };
    struct Case {
        const char* what;
        DrawList now;
        std::optional<std::vector<Rect>> want;  // nullopt: the whole output
    };
    const Case cases[] = {
        {"the same list", base, std::vector<Rect>{}},
        {"a note added", screen([&](DrawList& l) {
             l.picture("D", {50, 60, 40, 40});
         }),
            std::vector<Rect>{{50, 60, 40, 40}}},
        {"a reusable part's key alone", screen([](DrawList&) {}, ""), std::vector<Rect>{}},
        {"a box reaching off the stage", screen([&](DrawList& l) {
             l.fill({780, 470, 100, 100}, 0, c);
         }),
            std::vector<Rect>{{780, 470, 20, 10}}},
        {"the ground",
            [&] {
                DrawList l = base;
                DrawList g;
                g.ground("bg", {1, 1, 1, 255});
                for (std::size_t i = 1; i < l.items().size(); ++i)
                    std::visit(
                        [&](const auto& item) {
                            using T = std::decay_t<decltype(item)>;
                            if constexpr (std::is_same_v<T, FillItem>)
                                g.fill(item.box, item.radius, item.colour);
                            else if constexpr (std::is_same_v<T, PictureItem>)
                                g.picture(item.asset, item.box, item.alpha);
                            else if constexpr (std::is_same_v<T, LayerBegin>)
                                g.beginLayer(item.key);
                            else if constexpr (std::is_same_v<T, LayerEnd>)
                                g.endLayer();
                        },
                        l.items()[i]);
                return g;
            }(),
            std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto got = StageDamage::between(base, k.now);
        ASSERT_EQ(got.has_value(), k.want.has_value());
        if (!got)
            continue;
        EXPECT_EQ(*got, *k.want);
    }
    // A note that moves: one piece over where it was and where it is.
    const DrawList before = screen([](DrawList& l) { l.picture("T", {300, 200, 40, 40}); });
    const DrawList after = screen([](DrawList& l) { l.picture("T", {300, 206, 40, 40}); });
    const auto moved = StageDamage::between(before, after);
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->size(), 1u);
    EXPECT_EQ(moved->front(), (Rect{300, 200, 40, 46}));
    // Many small changes far apart: a few pieces that still cover every one.
    DrawList many, moves;
    std::vector<Rect> boxes;
    for (int i = 0; i < 30; ++i) {
        const Rect r{double(i % 6) * 130, double(i / 6) * 90, 10, 10};
        boxes.push_back(r);
        many.fill(r, 0, c);
        moves.fill(r, 0, {40, 50, 60, 255});
    }
    const auto scattered = StageDamage::between(many, moves);
    ASSERT_TRUE(scattered);
    EXPECT_LE(scattered->size(), StageDamage::kMaxPieces);
    for (const Rect& r : boxes)
        EXPECT_TRUE(covers(*scattered, r)) << r.x << "," << r.y;
}

// What counts as a change of the shown picture: its list, its size, or what the caller knows.
TEST(SceneChange, DiffersOnlyWhenTheListTheSizeOrTheCallerSaySo)
{
    DrawList a;
    a.fill({0, 0, 800, 480}, 0, {1, 2, 3, 255});
    a.picture("Catcher", {10, 20, 100, 24});
    DrawList moved = a, b;
    b.fill({0, 0, 800, 480}, 0, {1, 2, 3, 255});
    b.picture("Catcher", {11, 20, 100, 24});
    struct Case {
        const char* name;
        const DrawList* next;
        int w, h;
        bool otherwise, differs;
    };
    const Case cases[] = {
        {"TheSameListAtTheSameSize", &moved, 800, 480, false, false},
        {"APictureMovedOneUnit", &b, 800, 480, false, true},
        {"TheOutputResized", &moved, 1600, 960, false, true},
        {"TheCallerKnowsOfANewVideoFrame", &moved, 800, 480, true, true},
    };
    for (const Case& c : cases) {
        StageChange change;
        EXPECT_TRUE(change.differs(a, 800, 480, false)) << c.name << ": nothing shown yet";
        change.shown(a, 800, 480);
        EXPECT_EQ(change.differs(*c.next, c.w, c.h, c.otherwise), c.differs) << c.name;
        change.forget();
        EXPECT_TRUE(change.differs(a, 800, 480, false)) << c.name << ": forgotten";
    }
}

// ---- [SECTION] The video player ----------------------------------------------

struct VideoScreen : AppFixture {
    explicit VideoScreen(const std::string& dir = kVideoDir) : players(fake, clock, dir)
    {
        app.setVideoHost(&players);
        finishIntro();
        for (const char* role : {"videos", "next", "Rebana"})
            EXPECT_TRUE(app.tapRole(role)) << role;
        app.runFrames(1);
    }
    ~VideoScreen() { app.setVideoHost(nullptr); }
    DrawList list() const { return build(app, &players); }
    void tapAt(const Rect& r)
    {
        app.pointerDown(1, r.x + r.w / 2, r.y + r.h / 2);
        app.pointerUp(1, r.x + r.w / 2, r.y + r.h / 2);
    }
    // The items drawn over the video's picture, or none if the picture is not drawn.
    std::vector<DrawItem> overThePicture() const
    {
        const DrawList l = list();
        const auto& items = l.items();
        auto v = std::find_if(items.begin(), items.end(),
            [](const DrawItem& i) { return std::holds_alternative<VideoItem>(i); });
        EXPECT_NE(v, items.end()) << "the video's picture is drawn";
        if (v == items.end())
            return {};
        EXPECT_TRUE(std::get<VideoItem>(*v).box == players.bar().layout().picture);
        return {v + 1, items.end()};
    }

    FakeVideoBackend fake{clock};
    VideoPlayers players;
};

// The bar's items are drawn while the bar shows and only then: at entry,
// gone once it hid by itself, back after a tap on the picture.
TEST(ScenePlayer, TheBarsItemsShowOnlyWhileTheBarShows)
{
    VideoScreen f;
    ASSERT_EQ(f.screen(), "RebanaVideo");
    ASSERT_TRUE(f.players.bar().shown());
    EXPECT_FALSE(f.overThePicture().empty());

    f.app.advanceTo(f.clock.nowMs() + ControlBar::kHideAfterMs + 100);
    ASSERT_FALSE(f.players.bar().shown());
    // Over the playing picture only the caption and the hint, none of the bar.
    const BarLayout hidden = f.players.bar().layout();
    for (const auto& item : f.overThePicture()) {
        if (const auto* fill = std::get_if<FillItem>(&item)) {
            EXPECT_FALSE(fill->box == hidden.bar) << "the bar's chrome";
        }
        if (const auto* text = std::get_if<TextItem>(&item)) {
            EXPECT_TRUE(text->text != "0:03" && !(text->box == hidden.elapsed)) << "the bar's time: " << text->text;
        }
    }

    f.tapAt(f.players.bar().layout().picture);
    ASSERT_TRUE(f.players.bar().shown());
    const auto over = f.overThePicture();
    ASSERT_FALSE(over.empty());
    for (const auto& item : over) {
        if (const auto* fill = std::get_if<FillItem>(&item)) {
            EXPECT_TRUE(within(fill->box, f.players.bar().layout().area)) << "the bar stays in the player";
        }
    }
}

struct BarLookCase {
    const char* what;
    std::function<void(VideoScreen&)> act;
    std::function<bool(const std::vector<DrawItem>&, const BarLayout&)> shows;
};

template <typename T>
bool any(const std::vector<DrawItem>& items, const std::function<bool(const T&)>& test)
{
    return std::any_of(items.begin(), items.end(), [&](const DrawItem& i) {
        const T* t = std::get_if<T>(&i);
        return t && test(*t);
    });
}

// Each control's look follows the state it shows, and only that control's.
TEST(ScenePlayer, EachControlLooksAsItsStateIs)
{
    const BarLookCase cases[] = {
        {"pausing shows the play triangle", [](VideoScreen& f) { f.app.keyDown("Space"); },
            [](const std::vector<DrawItem>& items, const BarLayout& l) {
                return any<PolygonItem>(items,
                    [&](const PolygonItem& p) { return p.corners.size() == 3 && within(p.corners, l.playPause.box); });
            }},
        {"muting crosses the speaker out", [](VideoScreen& f) { f.app.keyDown("M"); },
            [](const std::vector<DrawItem>& items, const BarLayout& l) {
                return any<PolygonItem>(items,
                    [&](const PolygonItem& p) { return p.colour == palette::kCoral && within(p.corners, l.mute.box); });
            }},
        {"hiding the captions outlines their button", [](VideoScreen& f) { f.app.keyDown("C"); },
            [](const std::vector<DrawItem>& items, const BarLayout& l) {
                return any<BandItem>(items, [&](const BandItem& b) { return within(b.box, l.captions.box); });
            }},
        {"waiting for the cache fills the buffering bar", [](VideoScreen& f) { f.fake.startBuffering(0.4); },
            [](const std::vector<DrawItem>& items, const BarLayout& l) {
                return any<FillItem>(items, [&](const FillItem& b) {
                    return within(b.box, l.bufferTrack) && std::abs(b.box.w - l.bufferTrack.w * 0.4) < 1e-9;
                });
            }},
        {"seeking forward shows the new time", [](VideoScreen& f) { f.app.keyDown("Right"); },
            [](const std::vector<DrawItem>& items, const BarLayout& l) {
                return any<TextItem>(items, [&](const TextItem& t) { return t.text == "0:05" && t.box == l.elapsed; });
            }},
        {"full screen covers the stage in black", [](VideoScreen& f) { f.app.keyDown("F"); },
            [](const std::vector<DrawItem>& items, const BarLayout&) {
                return any<FillItem>(items, [&](const FillItem& b) {
                    return b.box == Rect{0, 0, kStageWidth, kStageHeight} && b.colour == palette::kBlack;
                });
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoScreen f;
        auto player = [&] { return aboveTheScreen(f.list()); };
        ASSERT_FALSE(c.shows(player(), f.players.bar().layout())) << "before";
        c.act(f);
        f.app.runFrames(1);
        ASSERT_TRUE(f.players.bar().shown());
        EXPECT_TRUE(c.shows(player(), f.players.bar().layout())) << "after";
    }
}

// The caption's band (the dark fill under its text) in the player's items, if one is drawn.
std::optional<Rect> captionBand(const std::vector<DrawItem>& items, const std::string& caption)
{
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const auto* band = std::get_if<FillItem>(&items[i]);
        const auto* text = std::get_if<TextItem>(&items[i + 1]);
        if (band && text && !text->text.empty() && caption.find(text->text) != std::string::npos)
            return band->box;
    }
    return std::nullopt;
}

// A videos folder with the Rebana lesson and a caption file of one's own.
std::string lessonWithCaptions(const std::string& name, const std::string& vtt)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tabuh-captions-" + std::to_string(::getpid()) + name);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(kVideoDir + "/Rebana.mp4", dir / "Rebana.mp4",
        std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "Rebana.vtt") << vtt;
    return dir.string();
}

// The caption stands above the bar whenever the bar shows, from the very
// tap that shows it, playing or paused, and in the band at the picture's
// foot (its lowest quarter, which the lessons keep free) when the bar hides.
// A caption too long for one line over the bar takes two, still readable.
TEST(ScenePlayer, TheCaptionStandsAboveTheBarAtOnceAndInTheFootBandWithoutIt)
{
    const std::string shortCue = "Strike the middle and let it ring.";
    const std::string longCue =
        "This is the rebana, the frame drum that leads the ensemble. You hold it in one "
        "hand and play it with the other.";
    struct Case {
        const char* what;
        bool paused;
        const std::string& cue;
        bool inFootBand;  // also over the bar
    };
    for (const Case& c : {Case{"playing", false, shortCue, true}, Case{"paused", true, shortCue, true},
             Case{"a long caption", false, longCue, false}}) {
        SCOPED_TRACE(c.what);
        VideoScreen f(lessonWithCaptions(c.what, "WEBVTT\n\n00:00.000 --> 00:09.000\n" + c.cue + "\n"));
        f.app.advanceTo(f.clock.nowMs() + 500);
        if (c.paused)
            f.app.keyDown("Space");
        ASSERT_EQ(f.players.captionNow(), c.cue);
        for (int tap = 0; tap < 4; ++tap) {
            const BarLayout l = f.players.bar().layout();
            const auto items = aboveTheScreen(f.list());
            const auto band = captionBand(items, c.cue);
            ASSERT_TRUE(band.has_value()) << "tap " << tap;
            if (c.inFootBand || !f.players.bar().shown()) {
                EXPECT_GE(band->y, l.picture.y + l.picture.h * 0.75) << "tap " << tap << ": over the step row";
            }
            if (f.players.bar().shown()) {
                EXPECT_LE(band->y + band->h, l.bar.y) << "tap " << tap << ": under the bar";
            } else {
                EXPECT_LE(band->y + band->h, l.picture.y + l.picture.h) << "tap " << tap;
            }
            EXPECT_TRUE(any<TextItem>(items,
                [&](const TextItem& t) {
                    return t.pointSize >= 13 && !t.text.empty() && c.cue.find(t.text) != std::string::npos &&
                           double(t.text.size()) * t.pointSize * 0.55 <= t.box.w;
                }))
                << "tap " << tap << ": set at a size that reads, within the picture";
            // No frame runs between the tap and the picture: the caption moves with the bar at once.
            f.tapAt({l.picture.x + l.picture.w / 2 - 5, l.picture.y + 20, 10, 10});
            f.clock.setMs(f.clock.nowMs() + 1000);  // past a double tap, no frame run
        }
        EXPECT_EQ(f.players.bar().playing(), !c.paused);
    }
}

// A caption file that cannot be read says why where the captions stand; the lesson plays on.
TEST(ScenePlayer, ACaptionFileThatCannotBeReadSaysWhyInTheCaptionsPlace)
{
    VideoScreen f(lessonWithCaptions("broken", "WEBVTT\n\n00:02.000 --> 00:01.000\nBackwards\n"));
    const std::string why = f.players.captionsError();
    EXPECT_NE(why.find("line 3"), std::string::npos) << why;
    EXPECT_TRUE(any<TextItem>(aboveTheScreen(f.list()),
        [&](const TextItem& t) { return !t.text.empty() && why.find(t.text) != std::string::npos; }));
    EXPECT_TRUE(f.players.bar().playing());
    f.app.keyDown("C");
    EXPECT_FALSE(any<TextItem>(aboveTheScreen(f.list()), [&](const TextItem& t) {
        return !t.text.empty() && why.find(t.text) != std::string::npos;
    })) << "captions off: no message either";
}

// A lesson that cannot play shows its message in place of the picture and no bar.
TEST(ScenePlayer, ALessonThatCannotPlayShowsItsMessage)
{
    VideoScreen f("/nonexistent/videos");
    const std::string message = f.players.errorMessage();
    ASSERT_FALSE(message.empty());
    const auto items = aboveTheScreen(f.list());
    EXPECT_TRUE(any<TextItem>(items, [&](const TextItem& t) {
        return t.text == message && t.wrap && within(t.box, f.players.bar().layout().picture);
    }));
    EXPECT_FALSE(any<VideoItem>(items, [](const VideoItem&) { return true; })) << "no picture";
    EXPECT_FALSE(any<TextItem>(items, [&](const TextItem& t) { return t.box == f.players.bar().layout().elapsed; }))
        << "no bar";
}

// Until the lesson's file is open the picture's place says so; once open it does not.
TEST(ScenePlayer, ALessonNotYetOpenSaysItIsLoading)
{
    VideoScreen f;
    auto loading = [&] {
        return any<TextItem>(f.overThePicture(), [](const TextItem& t) { return t.text == "Loading the lesson..."; });
    };
    EXPECT_FALSE(loading());
    f.fake.close();  // as a backend stands while it opens a file: nothing loaded, no error
    ASSERT_TRUE(f.players.errorMessage().empty());
    EXPECT_TRUE(loading());
    f.fake.load(kVideoDir + "/Rebana.mp4");
    EXPECT_FALSE(loading());
}

// A screen without a player draws none, and the players draw nothing once left.
TEST(ScenePlayer, NoPlayerIsDrawnOffItsScreen)
{
    VideoScreen f;
    ASSERT_TRUE(f.app.tapRole("back"));
    const DrawList list = f.list();
    EXPECT_TRUE(aboveTheScreen(list).empty());
    EXPECT_TRUE(list == build(f.app)) << "the same as with no players at all";
}

}  // namespace
