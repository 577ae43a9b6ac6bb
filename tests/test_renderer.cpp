#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "backends/sdl/picture_decoder.h"
#include "backends/sdl/sdl_painter.h"
#include "backends/sdl/text_textures.h"
#include "frontends/sdl/stage_renderer.h"
#include "looks/scene_builder.h"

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

INSTANTIATE_TEST_SUITE_P(Sizes, ViewportFit,
    testing::Values(FitCase{800, 480, 1, 0, 0}, FitCase{1600, 960, 2, 0, 0},
        FitCase{1024, 768, 1.28, 0, (768 - 480 * 1.28) / 2},  // 4:3: bars above and below
        FitCase{1920, 1080, 2.25, 60, 0},                     // 16:9: bars left and right
        FitCase{8000, 8000, 10, 0, (8000 - 4800) / 2.0}, FitCase{1, 1, 1.0 / 800, 0, (1 - 480.0 / 800) / 2}),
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

// An output beyond the pixel budget (or the renderer's texture size) is
// drawn within both, of the same shape, and scaled once: a window of any
// size costs bounded memory and shows the same picture.
TEST(Renderer, AHugeOutputIsDrawnWithinTheBudgetAndScaledOnce)
{
    AppFixture f;
    f.finishIntro();
    Offscreen small(800, 480);
    SdlPainter painter(small.renderer, f.reader, f.app.assets());
    struct SizeCase {
        int w, h;
        bool kept;  // drawn at its own size
    };
    const SizeCase sizes[] = {{1, 1, true}, {800, 480, true}, {2560, 1600, true}, {4096, 4096, true},
        {4097, 4096, false}, {32767, 32767, false}, {32767, 1, true}, {32767, 20000, false}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const SDL_Point d = painter.drawnSize(c.w, c.h);
        EXPECT_LE(long(d.x) * d.y, SdlPainter::kMaxDrawnPixels);
        EXPECT_EQ(d.x == c.w && d.y == c.h, c.kept);
        EXPECT_NEAR(double(d.x) / d.y, double(c.w) / c.h, 2.0 * c.w / c.h / std::min(d.x, d.y));
    }
    // Drawn big (6000 x 3600 is beyond the budget) and at the stage's own
    // size, the main menu reads the same at stage points across it.
    const int bw = 6000, bh = 3600;
    ASSERT_LT(painter.drawnSize(bw, bh).x, bw);
    Offscreen big(bw, bh);
    ASSERT_NE(big.surface, nullptr);
    for (auto* out : {&small, &big}) {
        StageRenderer stage(out->renderer, f.reader, f.app);
        stage.preload(Viewport::fit(out->surface->w, out->surface->h).scale);
        stage.preloadAll();
        stage.draw(out->surface->w, out->surface->h);
        SDL_RenderPresent(out->renderer);
    }
    auto at = [](const Offscreen& o, double x, double y) {
        const double s = o.surface->w / kStageWidth;
        const auto* row = static_cast<const Uint8*>(o.surface->pixels) + int(y * s) * o.surface->pitch;
        return reinterpret_cast<const Uint32*>(row)[int(x * s)];
    };
    int alike = 0, all = 0;
    for (double y = 12; y < kStageHeight; y += 24)
        for (double x = 12; x < kStageWidth; x += 24) {
            const Uint32 a = at(small, x, y), b = at(big, x, y);
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
            alike += most <= 40;
            ++all;
        }
    EXPECT_GE(alike, all * 9 / 10) << alike << " of " << all << " stage points alike";
}

// Painting only where the stage changed, frame after frame into an output
// that keeps its pixels, gives the very picture that painting it whole
// gives: through the mouse passing over a screen's pads, a pad's press and
// a level's falling notes, catches and misses, at the stage's own size,
// with bars beside it, and on a large output.
TEST(Renderer, PaintingOnlyWhatChangedGivesTheWholePicture)
{
    for (auto [w, h] : {std::pair{1600, 960}, std::pair{1700, 900}, std::pair{2560, 1600}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        AppFixture f;
        f.finishIntro();
        Offscreen kept(w, h), whole(w, h);
        StageRenderer parts(kept.renderer, f.reader, f.app);
        StageRenderer fresh(whole.renderer, f.reader, f.app);
        for (StageRenderer* r : {&parts, &fresh}) {
            r->preload(Viewport::fit(w, h).scale);
            r->preloadAll();
        }
        int partial = 0, compared = 0;
        auto step = [&](int frame) {
            f.app.runFrames(1);
            parts.drawIfChanged(w, h, false);
            partial += parts.painted() && parts.painted()->size() > 0;
            if (frame % 7 != 0)
                return;
            fresh.draw(w, h);
            SDL_RenderPresent(kept.renderer);
            SDL_RenderPresent(whole.renderer);
            ++compared;
            int differing = 0, x0 = w, x1 = -1, y0 = h, y1 = -1;
            for (int y = 0; y < h; ++y) {
                const auto* a = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(kept.surface->pixels) + y * kept.surface->pitch);
                const auto* b = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(whole.surface->pixels) + y * whole.surface->pitch);
                for (int x = 0; x < w; ++x)
                    if (a[x] != b[x]) {
                        ++differing;
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            }
            ASSERT_EQ(differing, 0) << "frame " << frame << " on " << f.screen() << " within " << x0 << "," << y0
                                    << " to " << x1 << "," << y1;
        };
        parts.drawIfChanged(w, h, false);
        for (const char* role : {"ensembles", "next", "page A", "Rebana"})
            ASSERT_TRUE(f.app.tapRole(role)) << role;
        for (int i = 0; i < 42; ++i) {
            f.app.pointerMove(0, 60 + 17 * i, 150 + 4 * i);
            step(i);
        }
        f.app.pointerLeft();
        for (int i = 0; i < 40; ++i) {
            if (i % 12 == 0)
                f.app.tapRole(i % 24 == 0 ? "Rebana_dung" : "Rebana_tak");
            step(i);
        }
        f.app.tapRole("page A");
        f.app.backKey();
        for (const char* role : {"game", "Hard", "Tam"})
            ASSERT_TRUE(f.app.tapRole(role)) << role;
        for (int i = 0; i < 900; ++i) {
            f.app.setPointerX(400 + 300 * std::sin(i / 40.0));
            step(i);
        }
        EXPECT_GT(partial, 500) << "the frames were painted whole";
        EXPECT_GT(compared, 100);
    }
}

// A touch outside the stage (in the letterbox bars) does nothing, and the
// catcher never follows the pointer off the stage.
TEST(Renderer, TouchesOutsideTheStageDoNothing)
{
    AppFixture f;
    f.finishIntro();
    for (auto [x, y] :
        {std::pair{-40.0, 200.0}, std::pair{900.0, 200.0}, std::pair{400.0, -30.0}, std::pair{400.0, 700.0}}) {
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
// The decoding threads hand each picture over once, the same pixels a
// decode on the spot gives, whatever the order the pictures are asked for
// in; one they could not read is reported by name when it is asked for.
TEST(PictureDecoderThreads, HandOverEachPictureOnceInAnyOrderAndReportABadOne)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tabuh-decoder-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "pictures");
    const std::vector<std::string> names = {"bg_shell", "inst_rebana", "inst_ketipung", "logo", "Catcher", "D"};
    for (const auto& n : names)
        fs::copy_file(fs::path(TABUH_ASSET_DIR) / AssetCatalogue::picturePath(n), dir / AssetCatalogue::picturePath(n));
    const std::string bad = "inst_ketipung";
    fs::resize_file(dir / AssetCatalogue::picturePath(bad), fs::file_size(dir / AssetCatalogue::picturePath(bad)) / 3);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    FileAssetReader reader(dir.string());
    struct OrderCase {
        const char* what;
        std::vector<int> order;  // indices into names
    };
    const OrderCase cases[] = {
        {"as listed", {0, 1, 2, 3, 4, 5}},
        {"reversed", {5, 4, 3, 2, 1, 0}},
        {"the last first, then the rest", {5, 0, 1, 2, 3, 4}},
        {"the bad one first", {2, 3, 0, 5, 1, 4}},
    };
    for (const auto& c : cases)
        for (int threads : {1, 2}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(std::to_string(threads) + " thread(s)");
            PictureDecoder decoder(reader, names, 1.0, threads);
            for (int i : c.order) {
                const std::string& n = names[std::size_t(i)];
                SCOPED_TRACE(n);
                if (n == bad) {
                    try {
                        SDL_FreeSurface(decoder.take(n));
                        ADD_FAILURE() << "a truncated picture was accepted";
                    } catch (const std::runtime_error& e) {
                        EXPECT_NE(std::string(e.what()).find(bad + ".png"), std::string::npos) << e.what();
                    }
                    continue;
                }
                SDL_Surface* got = decoder.take(n);
                SDL_Surface* own = PictureDecoder::decode(reader, n, 1.0);
                ASSERT_NE(got, nullptr);
                ASSERT_EQ(got->w, own->w);
                ASSERT_EQ(got->h, own->h);
                bool same = true;
                for (int y = 0; y < got->h && same; ++y)
                    same = std::memcmp(static_cast<const Uint8*>(got->pixels) + y * got->pitch,
                               static_cast<const Uint8*>(own->pixels) + y * own->pitch, std::size_t(got->w) * 4) == 0;
                EXPECT_TRUE(same);
                SDL_FreeSurface(got);
                SDL_FreeSurface(own);
            }
            EXPECT_TRUE(decoder.ready().empty());  // nothing left over: each was handed over once
        }
    fs::remove_all(dir);
}

// The load refuses a damaged picture; one damaged after it (the file
// changed under the running app) stops the drawing with its name.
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
        const FileAssetReader loaded(TABUH_ASSET_DIR);
        AppCore core(clock, loaded);
        FileAssetReader reader(dir.string());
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

namespace {

// The colour of one output pixel, as 0xRRGGBB.
Uint32 pixelAt(SDL_Surface* s, int x, int y)
{
    const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    return p & 0xffffff;
}

DrawList layered(const std::string& key, Rgba colour)
{
    DrawList l;
    l.beginLayer(key);
    l.fill({0, 0, kStageWidth, kStageHeight}, 0, colour);
    l.endLayer();
    return l;
}

constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

struct LayerStep {
    const char* what;
    std::string key;
    Rgba drawn;
    Uint32 shown;  // what the output shows after it
};

// A list's reusable part is drawn once per key and copied after: the same
// key shows what was drawn for it, a new key draws afresh, and an unkeyed
// part is drawn directly without disturbing what the layer holds.
TEST(Painter, AReusablePartIsRedrawnOnlyWhenItsKeyChanges)
{
    AppFixture f;
    Offscreen out(800, 480);
    SdlPainter painter(out.renderer, f.reader, f.app.assets());
    const LayerStep steps[] = {
        {"first key: drawn", "A", kRed, 0xff0000},
        {"same key: the layer is reused", "A", kBlue, 0xff0000},
        {"new key: drawn afresh", "B", kBlue, 0x0000ff},
        {"no key: drawn directly", "", kGreen, 0x00ff00},
        {"the layer still holds its key's part", "B", kRed, 0x0000ff},
        {"back to an older key: drawn afresh", "A", kGreen, 0x00ff00},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        painter.paint(layered(s.key, s.drawn), 800, 480);
        SDL_RenderPresent(out.renderer);
        EXPECT_EQ(pixelAt(out.surface, 400, 240), s.shown);
    }
    // Another output size: the layer is drawn again at that size.
    Offscreen wide(1000, 480);
    SdlPainter other(wide.renderer, f.reader, f.app.assets());
    other.paint(layered("A", kRed), 1000, 480);
    other.paint(layered("A", kBlue), 800, 480);
    other.paint(layered("A", kBlue), 1000, 480);
    SDL_RenderPresent(wide.renderer);
    EXPECT_EQ(pixelAt(wide.surface, 500, 240), 0x0000ffu);
}

// What lies between the reusable part and a video's picture is kept with
// the part while it stays the same, and drawn afresh as soon as it changes;
// the picture itself (no video source here: nothing) never hides it.
TEST(Painter, WhatLiesUnderAVideoIsKeptWithTheReusablePart)
{
    AppFixture f;
    Offscreen out(800, 480);
    SdlPainter painter(out.renderer, f.reader, f.app.assets());
    auto list = [](Rgba under) {
        DrawList l = layered("A", kGreen);
        l.fill({100, 100, 200, 100}, 0, under);
        l.video({100, 100, 200, 100});
        l.fill({0, 0, 50, 50}, 0, kBlue);  // over the video: drawn every time
        return l;
    };
    const struct {
        const char* what;
        Rgba under;
        Uint32 shown;
    } steps[] = {
        {"first", kRed, 0xff0000},
        {"the same again: reused", kRed, 0xff0000},
        {"what lies under changed: drawn afresh", kBlue, 0x0000ff},
        {"back: drawn afresh again", kRed, 0xff0000},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        painter.paint(list(st.under), 800, 480);
        SDL_RenderPresent(out.renderer);
        EXPECT_EQ(pixelAt(out.surface, 200, 150), st.shown);
        EXPECT_EQ(pixelAt(out.surface, 400, 300), 0x00ff00u) << "the part";
        EXPECT_EQ(pixelAt(out.surface, 20, 20), 0x0000ffu) << "over the video";
    }
}

// A screen's ground fading out over the same ground (the intro giving way
// to the menu) is faded from the copy kept at its drawn size once there is
// one: the picture is the one its scaled texture gives.
TEST(Painter, APictureFadedFromTheCopyKeptAtItsSizeLooksAsScaledFromItsTexture)
{
    AppFixture f;
    const int w = 2560, h = 1600;
    const Rect stage{0, 0, kStageWidth, kStageHeight};
    DrawList l;
    l.fill(stage, 0, Rgba{0, 0, 0, 255});
    l.picture("bg_shell", stage);
    l.fill({100, 100, 300, 200}, 0, kRed);
    l.picture("bg_shell", stage, 128);
    Offscreen kept(w, h), once(w, h);
    SdlPainter twice(kept.renderer, f.reader, f.app.assets()), single(once.renderer, f.reader, f.app.assets());
    twice.paint(l, w, h);
    twice.paint(l, w, h);  // the ground's size held: its copy is kept and the fade drawn from it
    single.paint(l, w, h);
    SDL_RenderPresent(kept.renderer);
    SDL_RenderPresent(once.renderer);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += pixelAt(kept.surface, x, y) != pixelAt(once.surface, x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(pixelAt(kept.surface, 250 * w / 800, 200 * w / 800), pixelAt(kept.surface, 600 * w / 800, 400 * w / 800))
        << "the red box shows through the fade";
}

// A screen's ground painted into its reusable part's layer is stretched
// there in place (no copy at its drawn size made for the paint): it looks
// as the same ground painted straight into the output through that copy.
TEST(Painter, AGroundStretchedInPlaceIntoTheLayerLooksAsOneDrawnFromItsScaledCopy)
{
    AppFixture f;
    const int w = 2560, h = 1600;
    auto list = [](const std::string& key) {
        DrawList l;
        l.beginLayer(key);
        l.fill({0, 0, kStageWidth, kStageHeight}, 0, Rgba{0, 0, 0, 255});
        l.picture("bg_game", {0, 0, kStageWidth, kStageHeight});
        l.endLayer();
        return l;
    };
    Offscreen layered(w, h), direct(w, h);
    SdlPainter through(layered.renderer, f.reader, f.app.assets()), straight(direct.renderer, f.reader, f.app.assets());
    through.paint(list("ground"), w, h);
    straight.paint(list(""), w, h);
    SDL_RenderPresent(layered.renderer);
    SDL_RenderPresent(direct.renderer);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += pixelAt(layered.surface, x, y) != pixelAt(direct.surface, x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(pixelAt(direct.surface, w / 2, h / 2), 0u) << "the ground is drawn";
}

// A text fading in takes a new alpha at each step: it is set once, and
// each step is its texture drawn at that alpha (a text drawn opaque after
// it is opaque again).
TEST(Painter, AFadingTextIsSetOnceAndDrawnAtEachStepsAlpha)
{
    AppFixture f;
    Offscreen out(800, 480);
    TextTextures texts(out.renderer, f.reader);
    const SDL_Color ink{20, 30, 40, 255};
    SDL_Texture* first = nullptr;
    for (int a = 1; a <= 255; ++a) {
        const auto e =
            texts.get("a line fading in", 60, true, {ink.r, ink.g, ink.b, Uint8(a)}, 700, TextTextures::Align::Centre);
        ASSERT_NE(e.texture, nullptr) << "alpha " << a;
        if (!first)
            first = e.texture;
        EXPECT_EQ(e.texture, first) << "alpha " << a;
        Uint8 mod = 0;
        SDL_GetTextureAlphaMod(e.texture, &mod);
        EXPECT_EQ(mod, a);
    }
    EXPECT_EQ(texts.size(), 1u);
    // Drawn over white at half alpha, the ink's pixels lie between white and the ink.
    SDL_SetRenderDrawColor(out.renderer, 255, 255, 255, 255);
    SDL_RenderClear(out.renderer);
    const auto e = texts.get("H", 200, true, {0, 0, 0, 128}, 0, TextTextures::Align::Left);
    ASSERT_NE(e.texture, nullptr);
    const SDL_Rect at{0, 0, e.w, e.h};
    SDL_RenderCopy(out.renderer, e.texture, nullptr, &at);
    SDL_RenderPresent(out.renderer);
    Uint32 darkest = 0xffffff;
    for (int y = 0; y < e.h; ++y)
        for (int x = 0; x < e.w; ++x)
            darkest = std::min(darkest, pixelAt(out.surface, x, y) & 0xff);
    EXPECT_GE(darkest, 120u) << "no pixel darker than half the ink";
    EXPECT_LE(darkest, 135u) << "the stroke's inside is half the ink";
}

struct ClipCase {
    const char* what;
    int w, h;
    std::pair<int, int> inside, outside;  // a pixel on the stage, one in a bar beside it
};

// Nothing reaches into the bars beside the stage, however far a shape reaches past it.
TEST(Painter, NothingIsDrawnOutsideTheStage)
{
    const ClipCase cases[] = {
        {"bars left and right", 1000, 480, {500, 240}, {50, 240}},
        {"bars above and below", 800, 600, {400, 300}, {400, 30}},
    };
    AppFixture f;
    DrawList l;
    l.fill({-200, -200, kStageWidth + 400, kStageHeight + 400}, 0, kRed);
    l.text({"a line far wider than the stage, set in a large size", {-300, 200, 1400, 80}, 60, true, kGreen,
        TextAlign::Left, false, false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Offscreen out(c.w, c.h);
        SdlPainter painter(out.renderer, f.reader, f.app.assets());
        painter.paint(l, c.w, c.h);
        SDL_RenderPresent(out.renderer);
        EXPECT_EQ(pixelAt(out.surface, c.inside.first, c.inside.second), 0xff0000u);
        EXPECT_EQ(pixelAt(out.surface, c.outside.first, c.outside.second), 0x000000u);
        const SDL_FRect stage = Viewport::fit(c.w, c.h).toPixels({0, 0, kStageWidth, kStageHeight});
        for (int y = 0; y < c.h; y += 3)
            for (int x = 0; x < c.w; x += 3) {
                const bool beside = x < std::floor(stage.x) || x >= std::ceil(stage.x + stage.w) ||
                                    y < std::floor(stage.y) || y >= std::ceil(stage.y + stage.h);
                if (beside) {
                    ASSERT_EQ(pixelAt(out.surface, x, y), 0x000000u) << x << "," << y;
                }
            }
    }
}

// The bars beside the stage show its ground continued: the colour, and the
// picture mirrored at the stage's edge, so a pixel in a bar matches the
// stage's pixel as far inside the edge as it lies outside.
TEST(Painter, TheBarsShowTheStagesGroundMirroredAtItsEdges)
{
    struct Case {
        const char* what;
        int w, h;
        int dx, dy;  // the step from the stage's edge into its bar
    };
    const Case cases[] = {
        {"a bar on the left", 1000, 480, -1, 0},
        {"a bar on the right", 1000, 480, 1, 0},
        {"a bar above", 800, 600, 0, -1},
        {"a bar below", 800, 600, 0, 1},
    };
    AppFixture f;
    const Rect stage{0, 0, kStageWidth, kStageHeight};
    DrawList l;
    l.ground("bg_ensembles", palette::kTeal900);
    l.picture("bg_ensembles", stage);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Offscreen out(c.w, c.h);
        SdlPainter painter(out.renderer, f.reader, f.app.assets());
        painter.preloadAll();
        painter.paint(l, c.w, c.h);
        SDL_RenderPresent(out.renderer);
        const SDL_Rect s = {(c.w - 800) / 2, (c.h - 480) / 2, 800, 480};
        // The edge pixel inside the stage on the side of the bar, and its mirror just outside.
        const int ex = c.dx < 0 ? s.x : c.dx > 0 ? s.x + s.w - 1 : s.x + 300;
        const int ey = c.dy < 0 ? s.y : c.dy > 0 ? s.y + s.h - 1 : s.y + 200;
        int checked = 0;
        for (int k : {0, 3, 20, 45, 58}) {
            const int ix = ex - c.dx * k, iy = ey - c.dy * k;
            const int ox = ex + c.dx * (k + 1), oy = ey + c.dy * (k + 1);
            if (ox < 0 || oy < 0 || ox >= c.w || oy >= c.h)
                continue;
            ++checked;
            const std::uint32_t in = pixelAt(out.surface, ix, iy), outside = pixelAt(out.surface, ox, oy);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((in >> shift) & 0xff), int((outside >> shift) & 0xff), 6)
                    << "at " << k << ": " << std::hex << in << " inside, " << outside << " in the bar";
            EXPECT_NE(outside, 0x000000u);
        }
        EXPECT_EQ(checked, 5);
    }
}

// Only the shown screen's pictures are held, besides the game's and the
// notes': entering another screen lets the last one's go, and coming back
// decodes them again. Every picture drawn is held while its screen shows.
TEST(Renderer, HoldsOnlyTheShownScreensPictures)
{
    AppFixture f;
    Offscreen out(800, 480);
    StageRenderer stage(out.renderer, f.reader, f.app);
    stage.preload(1.0);
    f.finishIntro();
    const std::vector<std::vector<std::string>> tour = {{}, {"ensembles"}, {"next"}, {"page A"}, {"Icik"}, {"page B"},
        {"back", "home"}, {"game"}, {"Easy", "Icik"}};
    auto isGames = [](const std::string& n) {
        for (const auto* list : {&AssetCatalogue::gamePictureNames(), &AssetCatalogue::notePictureNames()})
            if (std::find(list->begin(), list->end(), n) != list->end())
                return true;
        return false;
    };
    std::set<std::string> everShown;
    for (const auto& taps : tour) {
        for (const auto& role : taps)
            ASSERT_TRUE(f.app.tapRole(role)) << role << " on " << f.screen();
        f.app.runFrames(1);
        stage.draw(800, 480);
        SCOPED_TRACE(f.screen());
        std::set<std::string> drawn;
        const DrawList list = SceneBuilder::build(f.app, nullptr);
        for (const auto& item : list.items())
            if (const auto* p = std::get_if<PictureItem>(&item))
                drawn.insert(p->asset);
        // The pictures of the screens one tap away may be held too: they are decoded ahead.
        std::set<std::string> oneTapAway;
        const ScreenDef* here = f.app.shell().current();
        ASSERT_NE(here, nullptr);
        std::vector<std::string_view> next;
        for (const ButtonDef& b : here->buttons)
            if (b.kind == ActionKind::Show)
                next.push_back(b.arg);
        next.push_back(here->backTarget);
        for (std::string_view screen : next)
            for (const auto& n : f.app.artwork().picturesOf(screen))
                oneTapAway.insert(n);
        const auto held = stage.picturesHeld();
        const std::set<std::string> heldSet(held.begin(), held.end());
        for (const auto& n : drawn)
            EXPECT_TRUE(heldSet.count(n)) << n << " is drawn, so held";
        for (const auto& n : held)
            EXPECT_TRUE(drawn.count(n) || isGames(n) || oneTapAway.count(n))
                << n << " is held though its screen is gone and no screen a tap away shows it";
        everShown.insert(drawn.begin(), drawn.end());
    }
    EXPECT_GE(everShown.size(), 5u) << "the tour shows several screens' pictures";
}

struct DiscCase {
    const char* what;
    double radius;  // in stage units; the output is at scale 2
};

// A translucent disc over a ground, at a radius drawn from cached corner
// pieces and at ones drawn row by row: every pixel is blended once (the
// inside is one flat colour, no seams between the spans and the corners),
// the four quadrants mirror each other exactly, the edge is antialiased, and
// the covered area is the disc's.
TEST(Painter, RoundedFillsCoverTheDiscOnceAtAnyRadius)
{
    const DiscCase cases[] = {
        {"small: cached corners", 14},
        {"largest cached", 32},
        {"just past the cache", 32.5},
        {"an intro ripple", 230},
        {"larger than the stage's height: clipped", 300},
    };
    AppFixture f;
    Offscreen out(1600, 960);
    SdlPainter painter(out.renderer, f.reader, f.app.assets());
    const Rgba ground{0, 0, 0, 255}, ink{255, 200, 40, 128};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList l;
        l.fill({0, 0, kStageWidth, kStageHeight}, 0, ground);
        l.fill({400 - c.radius, 240 - c.radius, 2 * c.radius, 2 * c.radius}, c.radius, ink);
        painter.paint(l, 1600, 960);
        SDL_RenderPresent(out.renderer);
        const int cx = 800, cy = 480;
        const int r = int(std::lround(c.radius * 2));
        const Uint32 inside = pixelAt(out.surface, cx - r / 2, cy - r / 2);
        EXPECT_NE(inside, 0u);
        double area = 0;
        int partial = 0, bad = 0;
        for (int y = std::max(0, cy - r); y < std::min(960, cy + r); ++y)
            for (int x = cx - r; x < cx + r; ++x) {
                const Uint32 p = pixelAt(out.surface, x, y);
                // Mirror images across both axes are the same pixel.
                if (p != pixelAt(out.surface, 2 * cx - 1 - x, y) ||
                    (2 * cy - 1 - y >= 0 && 2 * cy - 1 - y < 960 && p != pixelAt(out.surface, x, 2 * cy - 1 - y)))
                    ++bad;
                const double share = double((p >> 16) & 0xff) / double((inside >> 16) & 0xff);
                EXPECT_LE(share, 1.0 + 1e-9) << "blended twice at " << x << "," << y;
                area += share;
                partial += share > 0.02 && share < 0.98;
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx * dx + dy * dy < (r - 1.5) * (r - 1.5) && p != inside)
                    ++bad;
                if (dx * dx + dy * dy > (r + 1.5) * (r + 1.5) && p != 0)
                    ++bad;
            }
        EXPECT_EQ(bad, 0) << "pixels off the disc's shape or not mirrored";
        EXPECT_GT(partial, r) << "the edge is antialiased";
        if (r <= 480) {
            EXPECT_NEAR(area, M_PI * r * r, 0.01 * M_PI * r * r);
        }
    }
}

}  // namespace

// Where one part alone changes behind items that stay the same, what those
// items leave there is kept and copied in; when one of them changes (the
// ground under a fading press), its pixels must not come from what was
// kept. Each frame painted in parts is compared with the same list painted whole.
TEST(Painter, WhatTheItemsUnderAChangeLeftIsReusedOnlyWhileTheyStayTheSame)
{
    AppFixture f;
    Offscreen kept(800, 480), whole(800, 480);
    SdlPainter parts(kept.renderer, f.reader, f.app.assets());
    SdlPainter fresh(whole.renderer, f.reader, f.app.assets());
    // A ground, a box under the press, a round shadow, then the press: a
    // translucent disc shrinking by a pixel a frame over the box.
    auto list = [](Rgba under, int step) {
        DrawList l;
        l.fill({0, 0, 800, 480}, 0, {40, 40, 40, 255});
        l.fill({300, 200, 100, 100}, 0, under);
        l.fill({305, 205, 90, 90}, 45, {0, 0, 0, 80});
        const double by = step;
        l.fill({290 + by, 190 + by, 120 - 2 * by, 120 - 2 * by}, (120 - 2 * by) / 2, {255, 0, 0, 128});
        return l;
    };
    const struct {
        const char* what;
        Rgba under;
        int step;
    } frames[] = {
        {"first, whole", kBlue, 0},
        {"the press moves", kBlue, 1},
        {"again: what the items under it left is reused", kBlue, 2},
        {"and again", kBlue, 3},
        {"the box under it changed", kGreen, 4},
        {"the box stays the new colour", kGreen, 5},
        {"the box changed back", kBlue, 6},
        {"still", kBlue, 7},
    };
    for (const auto& s : frames) {
        SCOPED_TRACE(s.what);
        const DrawList l = list(s.under, s.step);
        parts.paint(l, 800, 480, true);
        fresh.paint(l, 800, 480);
        SDL_RenderPresent(kept.renderer);
        SDL_RenderPresent(whole.renderer);
        int differing = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x)
                differing += pixelAt(kept.surface, x, y) != pixelAt(whole.surface, x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(pixelAt(kept.surface, 302, 350), 0x282828u) << "the ground";
    }
    ASSERT_TRUE(parts.painted());
    EXPECT_FALSE(parts.painted()->empty()) << "the last frame was painted whole";
}
