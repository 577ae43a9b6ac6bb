#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "platform/sdl/stage_renderer.h"

namespace {

// An offscreen software renderer of some pixel size.
struct Offscreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Offscreen(int w, int h)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Offscreen()
    {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

struct FitCase {
    int w, h;
    double scale, offsetX, offsetY;
};

class ViewportFit : public testing::TestWithParam<FitCase> {};

TEST_P(ViewportFit, LetterboxesTheStageAndMapsPointsBack)
{
    const auto& c = GetParam();
    const Viewport v = Viewport::fit(c.w, c.h);
    EXPECT_NEAR(v.scale, c.scale, 1e-9);
    EXPECT_NEAR(v.offsetX, c.offsetX, 1e-6);
    EXPECT_NEAR(v.offsetY, c.offsetY, 1e-6);
    // A stage point goes to pixels and back unchanged.
    const SDL_FRect px = v.toPixels({400, 240, 0, 0});
    double sx = 0, sy = 0;
    v.toStage(px.x, px.y, sx, sy);
    EXPECT_NEAR(sx, 400, 1e-3);
    EXPECT_NEAR(sy, 240, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewportFit, testing::Values(
    FitCase{800, 480, 1, 0, 0},
    FitCase{1600, 960, 2, 0, 0},
    FitCase{1024, 768, 1.28, 0, (768 - 480 * 1.28) / 2},  // 4:3: bars above and below
    FitCase{1920, 1080, 2.25, 60, 0},                      // 16:9: bars left and right
    FitCase{8000, 8000, 10, 0, (8000 - 4800) / 2.0},
    FitCase{1, 1, 1.0 / 800, 0, (1 - 480.0 / 800) / 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Windows of extreme sizes draw without fault, and menus stay tappable.
TEST(Renderer, DrawsIntoExtremeOutputSizes)
{
    AppFixture f;
    f.finishIntro();
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2000}, std::pair{2000, 3}, std::pair{2400, 1440}}) {
        Offscreen out(w, h);
        ASSERT_NE(out.renderer, nullptr);
        StageRenderer stage(out.renderer, f.reader, f.app);
        stage.preload(Viewport::fit(w, h).scale);
        stage.draw(w, h);
        SDL_RenderPresent(out.renderer);
    }
    f.app.tapRole("game");
    EXPECT_EQ(f.screen(), "GameMenu");
}

// A touch outside the stage (in the letterbox bars) does nothing, and the
// catcher never follows the pointer off the stage.
TEST(Renderer, TouchesOutsideTheStageDoNothing)
{
    AppFixture f;
    f.finishIntro();
    for (auto [x, y] : {std::pair{-40.0, 200.0}, std::pair{900.0, 200.0}, std::pair{400.0, -30.0}, std::pair{400.0, 700.0}}) {
        f.app.pointerDown(1, x, y);
        f.app.pointerUp(1, x, y);
    }
    EXPECT_EQ(f.screen(), "MainMenu");
    f.app.pointerDown(0, -120, 300);
    EXPECT_GE(f.app.pointerX(), 0.0);
    f.app.pointerMove(0, 2000, 300);
    EXPECT_LE(f.app.pointerX(), kStageWidth);
}

// A press begun on one screen does not fire on the screen a Back press
// showed before the finger lifted.
TEST(Renderer, APressSpanningABackPressDoesNotFire)
{
    AppFixture f;
    f.finishIntro();
    f.app.tapRole("info");
    f.app.tapRole("page 1");
    const Rect back = *f.app.buttonRect("back");
    f.app.pointerDown(1, back.x + 5, back.y + 5);
    f.app.backKey();  // InfoMenu
    ASSERT_EQ(f.screen(), "InfoMenu");
    const Rect home = *f.app.buttonRect("home");
    ASSERT_TRUE(home.contains(back.x + 5, back.y + 5)) << "the test needs the two buttons to share a spot";
    f.app.pointerUp(1, back.x + 5, back.y + 5);
    EXPECT_EQ(f.screen(), "InfoMenu");
}

// A picture file whose body is corrupt stops the drawing with its name.
TEST(Renderer, ACorruptPictureIsReportedByName)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tabuh-renderer-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(TABUH_ASSET_DIR, dir, fs::copy_options::recursive);
    const fs::path bad = dir / "pictures" / "bg_info.png";
    const auto size = fs::file_size(bad);
    fs::resize_file(bad, size / 3);  // the header still reads; the picture does not
    {
        VirtualClock clock;
        FileAssetReader reader(dir.string());
        AppCore core(clock, reader);
        Offscreen out(800, 480);
        StageRenderer stage(out.renderer, reader, core.app());
        stage.preload(1);
        try {
            stage.preloadAll();
            ADD_FAILURE() << "a truncated picture was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("bg_info.png"), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The columns of the box that hold the score's light ink.
std::vector<bool> inkColumns(SDL_Surface* s, const Rect& box)
{
    std::vector<bool> ink(std::size_t(box.w), false);
    const auto* px = static_cast<const Uint32*>(s->pixels);
    for (int x = 0; x < int(box.w); ++x)
        for (int y = int(box.y); y < int(box.y + box.h); ++y) {
            const Uint32 p = px[y * (s->pitch / 4) + int(box.x) + x];
            if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200)
                ink[std::size_t(x)] = true;
        }
    return ink;
}

// A score wider than its box at its point size is set smaller, whole,
// instead of losing its last digit to the box's edge.
TEST(Renderer, AWideScoreIsSetSmallerNotCutOff)
{
    AppFixture f;
    f.finishIntro();
    const Rect box{659, 68, 84, 40};
    auto level = std::make_shared<Container>();
    auto score = std::make_shared<TextBox>("score", box, 40, true);
    score->setText("3500");
    level->raise(score);
    f.app.stage().addContainer(level);
    f.app.showScreen("Easy_D_Icik");  // a plain ground under the score (its own level is left running)
    Offscreen out(800, 480);
    StageRenderer stage(out.renderer, f.reader, f.app);
    stage.preload(1);
    stage.preloadAll();
    stage.draw(800, 480);
    SDL_RenderPresent(out.renderer);
    const auto ink = inkColumns(out.surface, box);
    int runs = 0;
    for (std::size_t x = 0; x < ink.size(); ++x)
        if (ink[x] && (x == 0 || !ink[x - 1]))
            ++runs;
    EXPECT_EQ(runs, 4) << "four digits, each whole";
    EXPECT_FALSE(ink.back()) << "the last digit reaches the box's edge: cut off";
}

}  // namespace
