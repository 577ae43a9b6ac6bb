#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "backends/headless/fake_video_backend.h"
#include "frontends/sdl/input_translator.h"
#include "sdl_events.h"
#include "services/pointer_mapping.h"
#include "video/video_players.h"

namespace {

using Action = InputTranslator::Action;
using Kind = Action::Kind;

// ---- positions -------------------------------------------------------------

struct MappingCase {
    const char* name;
    int windowW, windowH, pixelsW, pixelsH;
    bool finger;  // the position is a finger's (fractions of the window), else the mouse's
    double x, y;
    double stageX, stageY;
};

const MappingCase kMappings[] = {
    {"MouseAtScale2", 1600, 960, 1600, 960, false, 800, 480, 400, 240},
    {"MouseAtTheOrigin", 1600, 960, 1600, 960, false, 0, 0, 0, 0},
    // A HiDPI window: twice the pixels of its coordinates.
    {"HiDpiMouseCentre", 800, 480, 1600, 960, false, 400, 240, 400, 240},
    {"HiDpiMouseCorner", 800, 480, 1600, 960, false, 800, 480, 800, 480},
    {"HiDpiMouseQuarter", 800, 480, 1600, 960, false, 200, 120, 200, 120},
    // 16:9: bars of 60 pixels left and right at a scale of 2.25.
    {"WideMouseAtTheStagesEdge", 1920, 1080, 1920, 1080, false, 60, 0, 0, 0},
    {"WideMouseAtTheFarEdge", 1920, 1080, 1920, 1080, false, 1860, 1080, 800, 480},
    {"WideMouseInTheBar", 1920, 1080, 1920, 1080, false, 30, 540, -30 / 2.25, 240},
    // HiDPI and letterboxed at once: 30 coordinates of bar are 60 pixels.
    {"HiDpiWideMouseAtTheStagesEdge", 960, 540, 1920, 1080, false, 30, 0, 0, 0},
    {"HiDpiWideMouseCentre", 960, 540, 1920, 1080, false, 480, 270, 400, 240},
    // 4:3: bars above and below.
    {"TallMouseAtTheStagesTop", 1024, 768, 1024, 768, false, 0, (768 - 480 * 1.28) / 2, 0, 0},
    // Fingers come as fractions of the window, whatever its pixels.
    {"FingerCentre", 800, 480, 1600, 960, true, 0.5, 0.5, 400, 240},
    {"FingerCorner", 800, 480, 1600, 960, true, 1, 1, 800, 480},
    {"WideFingerAtTheWindowsEdge", 960, 540, 1920, 1080, true, 0, 0.5, -60 / 2.25, 240},
    {"WideFingerAtTheStagesEdge", 960, 540, 1920, 1080, true, 60.0 / 1920, 0, 0, 0},
    // A window with no size (minimised) takes its coordinates as pixels.
    {"NoWindowSize", 0, 0, 800, 480, false, 100, 50, 100, 50},
};

class PointerMappingTest : public testing::TestWithParam<MappingCase> {};

TEST_P(PointerMappingTest, MapsToStageUnits)
{
    const auto& c = GetParam();
    const PointerMapping m(c.windowW, c.windowH, c.pixelsW, c.pixelsH);
    const PointerMapping::Point p = c.finger ? m.finger(c.x, c.y) : m.mouse(c.x, c.y);
    EXPECT_NEAR(p.x, c.stageX, 1e-6);
    EXPECT_NEAR(p.y, c.stageY, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Windows, PointerMappingTest, testing::ValuesIn(kMappings),
    [](const auto& info) { return std::string(info.param.name); });

// ---- events ----------------------------------------------------------------

// A HiDPI window: positions in window coordinates are half the stage's pixels.
const PointerMapping kHiDpi(400, 240, 800, 480);

using namespace sdl_events;

struct EventCase {
    const char* name;
    SDL_Event event;
    Action desktop;  // what it means with Escape as Back
    Action mobile;   // and without
};

Action only(Kind k)
{
    Action a;
    a.kind = k;
    return a;
}
Action mouse(Kind k, double x, double y) { return {k, 0, x, y, {}}; }
Action keyNamed(const char* name) { return {Kind::Key, 0, 0, 0, name}; }

const std::vector<EventCase>& eventCases()
{
    static const std::vector<EventCase> cases = {
        {"Quit", event(SDL_QUIT), only(Kind::Quit), only(Kind::Quit)},
        {"BackKey", key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK), only(Kind::Back), only(Kind::Back)},
        {"BackKeyRepeat", key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, true), only(Kind::None),
            only(Kind::None)},
        {"Escape", key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Action{Kind::Back, 0, 0, 0, "Escape"},
            keyNamed("Escape")},
        {"EscapeRepeat", key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true), only(Kind::None), only(Kind::None)},
        {"EscapeUp", key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), only(Kind::None), only(Kind::None)},
        {"Space", key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE), keyNamed("Space"), keyNamed("Space")},
        {"Left", key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT), keyNamed("Left"), keyNamed("Left")},
        {"LetterM", key(SDL_KEYDOWN, SDL_SCANCODE_M, SDLK_m), keyNamed("M"), keyNamed("M")},
        {"SpaceRepeat", key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, true), only(Kind::None), only(Kind::None)},
        {"LeftDown", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60), mouse(Kind::PointerDown, 200, 120),
            mouse(Kind::PointerDown, 200, 120)},
        {"LeftUp", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 399, 239), mouse(Kind::PointerUp, 798, 478),
            mouse(Kind::PointerUp, 798, 478)},
        {"Motion", motion(10, 20), mouse(Kind::PointerMove, 20, 40), mouse(Kind::PointerMove, 20, 40)},
        {"RightDown", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 60), only(Kind::None), only(Kind::None)},
        {"MiddleUp", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 100, 60), only(Kind::None), only(Kind::None)},
        {"BackButtonDown", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 100, 60), only(Kind::Back), only(Kind::Back)},
        {"BackButtonUp", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 100, 60), only(Kind::None), only(Kind::None)},
        // Mouse events SDL makes up from touches: the fingers come on their own.
        {"TouchMadeDown", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60, SDL_TOUCH_MOUSEID), only(Kind::None),
            only(Kind::None)},
        {"TouchMadeUp", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 60, SDL_TOUCH_MOUSEID), only(Kind::None),
            only(Kind::None)},
        {"TouchMadeMotion", motion(10, 20, SDL_TOUCH_MOUSEID), only(Kind::None), only(Kind::None)},
        {"TouchMadeBackButton", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 100, 60, SDL_TOUCH_MOUSEID),
            only(Kind::None), only(Kind::None)},
        {"WindowResized", windowEvent(SDL_WINDOWEVENT_RESIZED), only(Kind::None), only(Kind::None)},
        {"WindowExposed", windowEvent(SDL_WINDOWEVENT_EXPOSED), only(Kind::None), only(Kind::None)},
        // The mouse leaving the window leaves no button under it.
        {"WindowLeft", windowEvent(SDL_WINDOWEVENT_LEAVE), only(Kind::PointerLeave), only(Kind::PointerLeave)},
        {"WindowEntered", windowEvent(SDL_WINDOWEVENT_ENTER), only(Kind::None), only(Kind::None)},
    };
    return cases;
}

void expectAction(const Action& got, const Action& want)
{
    EXPECT_EQ(int(got.kind), int(want.kind));
    EXPECT_EQ(got.finger, want.finger);
    EXPECT_NEAR(got.x, want.x, 1e-6);
    EXPECT_NEAR(got.y, want.y, 1e-6);
    EXPECT_EQ(got.key, want.key);
}

class InputTranslatorEvent : public testing::TestWithParam<EventCase> {};

TEST_P(InputTranslatorEvent, MeansTheSameActionOnEachPlatform)
{
    const auto& c = GetParam();
    {
        SCOPED_TRACE("desktop");
        InputTranslator desktop(true);
        expectAction(desktop.translate(c.event, kHiDpi), c.desktop);
    }
    {
        SCOPED_TRACE("mobile");
        InputTranslator mobile(false);
        expectAction(mobile.translate(c.event, kHiDpi), c.mobile);
    }
}

INSTANTIATE_TEST_SUITE_P(Events, InputTranslatorEvent, testing::ValuesIn(eventCases()),
    [](const auto& info) { return std::string(info.param.name); });

// Every touch gets an id of its own from 1 on, kept while it touches; the
// mouse stays finger 0 meanwhile.
TEST(InputTranslator, FingersKeepTheirOwnIds)
{
    struct Step {
        SDL_Event event;
        Kind kind;
        int finger;
        double x, y;
        std::size_t down;  // fingers down after it
    };
    const Step steps[] = {
        {finger(SDL_FINGERDOWN, 70, 0.5f, 0.5f), Kind::PointerDown, 1, 400, 240, 1},
        {finger(SDL_FINGERDOWN, 71, 0.25f, 0.5f), Kind::PointerDown, 2, 200, 240, 2},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60), Kind::PointerDown, 0, 200, 120, 2},
        {finger(SDL_FINGERMOTION, 70, 0.75f, 0.5f), Kind::PointerMove, 1, 600, 240, 2},
        {finger(SDL_FINGERMOTION, 71, 0.25f, 0.25f), Kind::PointerMove, 2, 200, 120, 2},
        {finger(SDL_FINGERUP, 70, 0.75f, 0.5f), Kind::PointerUp, 1, 600, 240, 1},
        // SDL may give a new touch an id it gave before: it is a new finger.
        {finger(SDL_FINGERDOWN, 70, 0.0f, 0.0f), Kind::PointerDown, 3, 0, 0, 2},
        {finger(SDL_FINGERUP, 71, 0.25f, 0.25f), Kind::PointerUp, 2, 200, 120, 1},
        {finger(SDL_FINGERUP, 70, 1.0f, 1.0f), Kind::PointerUp, 3, 800, 480, 0},
        // A finger that moves or lifts without having come down still gets an id of its own.
        {finger(SDL_FINGERMOTION, 90, 0.5f, 0.5f), Kind::PointerMove, 4, 400, 240, 1},
        {finger(SDL_FINGERUP, 90, 0.5f, 0.5f), Kind::PointerUp, 4, 400, 240, 0},
    };
    InputTranslator t(true);
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        expectAction(t.translate(s.event, kHiDpi), {s.kind, s.finger, s.x, s.y, {}});
        EXPECT_EQ(t.fingersDown(), s.down);
    }
}

// Delivered actions reach the app by the paths a user's input takes.
TEST(InputTranslator, DeliversToTheApp)
{
    AppFixture f;
    f.finishIntro();
    const Rect info = *f.app.buttonRect("info");
    const double x = info.x + info.w / 2, y = info.y + info.h / 2;
    InputTranslator::deliver({Kind::PointerDown, 2, x, y, {}}, f.app);
    EXPECT_EQ(f.screen(), "MainMenu") << "a press acts when it lifts";
    InputTranslator::deliver({Kind::PointerMove, 2, x + 1, y, {}}, f.app);
    InputTranslator::deliver({Kind::PointerUp, 2, x + 1, y, {}}, f.app);
    EXPECT_EQ(f.screen(), "InfoMenu");
    ASSERT_TRUE(f.app.tapRole("page 1"));
    const std::string page = f.screen();
    InputTranslator::deliver(only(Kind::None), f.app);
    EXPECT_EQ(f.screen(), page);
    InputTranslator::deliver(keyNamed("Space"), f.app);  // no video player here: nothing happens
    EXPECT_EQ(f.screen(), page);
    InputTranslator::deliver(only(Kind::Back), f.app);
    EXPECT_EQ(f.screen(), "InfoMenu");
    const Rect home = *f.app.buttonRect("home");
    InputTranslator::deliver({Kind::PointerMove, 0, home.x + 4, home.y + 4, {}}, f.app);
    EXPECT_EQ(f.app.buttonFeel("home"), App::ButtonFeel::Hovered) << "the mouse over a button";
    InputTranslator::deliver(only(Kind::PointerLeave), f.app);
    EXPECT_EQ(f.app.buttonFeel("home"), App::ButtonFeel::Idle) << "the mouse gone from the window";
    EXPECT_FALSE(f.app.quitRequested());
    InputTranslator::deliver(only(Kind::Quit), f.app);
    EXPECT_TRUE(f.app.quitRequested());
}

// Touches on a phone: the catcher goes where the latest finger touched,
// also while another finger still rests on the screen.
TEST(InputTranslator, TheLatestFingersTouchSteersTheCatcher)
{
    AppFixture f;
    f.finishIntro();
    for (const char* role : {"game", "Hard", "Icik"})
        ASSERT_TRUE(f.app.tapRole(role)) << role;
    ASSERT_EQ(f.core.game().levels().size(), 1u);
    const CatchLevel& level = *f.core.game().levels()[0];
    f.app.advanceTo(f.clock.nowMs() + 600);  // a note on screen: the catcher follows
    InputTranslator t(true);
    const std::pair<SDL_Event, double> touches[] = {
        {finger(SDL_FINGERDOWN, 70, 0.25f, 0.9f), 200},   // the first finger, held
        {finger(SDL_FINGERDOWN, 71, 0.75f, 0.9f), 600},   // a second finger down
        {finger(SDL_FINGERMOTION, 71, 0.5f, 0.9f), 400},  // and moving
        {finger(SDL_FINGERMOTION, 70, 0.125f, 0.9f), 100},
        {finger(SDL_FINGERUP, 70, 0.125f, 0.9f), 100},
        {finger(SDL_FINGERMOTION, 71, 0.625f, 0.9f), 500},
    };
    for (const auto& [event, x] : touches) {
        InputTranslator::deliver(t.translate(event, kHiDpi), f.app);
        f.app.runFrames(1);
        ASSERT_FALSE(level.objects.empty());
        EXPECT_DOUBLE_EQ(level.catcher->x(), x);
    }
}

// Escape on a desktop leaves a lesson's full screen first and only then
// the lesson; the hardware Back key leaves the lesson at once.
TEST(InputTranslator, EscapeLeavesFullScreenFirstTheBackKeyLeavesTheLesson)
{
    const Action escape{Kind::Back, 0, 0, 0, "Escape"};
    struct Case {
        const char* name;
        Action press;
        std::vector<const char*> after;  // the screen after each of three presses (full screen at first)
        std::vector<bool> fullScreen;
    };
    for (const Case& c : {Case{"Escape", escape, {"RebanaVideo", "MainMenu", "MainMenu"}, {false, false, false}},
             Case{"Back key", only(Kind::Back), {"MainMenu", "MainMenu", "MainMenu"}, {false, false, false}}}) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        FakeVideoBackend backend(f.clock);
        VideoPlayers players(backend, f.clock, std::string(TABUH_ASSET_DIR) + "/videos");
        f.app.setVideoHost(&players);
        f.finishIntro();
        for (const char* role : {"videos", "next", "Rebana"})
            ASSERT_TRUE(f.app.tapRole(role)) << role;
        ASSERT_TRUE(f.app.keyDown("F"));
        ASSERT_TRUE(players.bar().fullScreen());
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            InputTranslator::deliver(c.press, f.app);
            EXPECT_EQ(f.screen(), c.after[i]) << "press " << i + 1;
            EXPECT_EQ(players.current() && players.bar().fullScreen(), c.fullScreen[i]) << "press " << i + 1;
        }
        f.app.setVideoHost(nullptr);
    }
}

}  // namespace
