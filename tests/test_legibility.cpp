// The screens' texts as a learner reads them, measured from the artwork
// data and the screens as painted: every text large enough, every text
// clear against what is painted behind it, and nothing to read on a level
// screen under the rectangle where its win, lose and end pictures show.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app_fixture.h"
#include "backends/sdl/sdl_painter.h"
#include "game/catch_level.h"
#include "looks/level_look.h"
#include "looks/scene_builder.h"

namespace {

constexpr int kBodyMin = 16, kLabelMin = 14;
constexpr double kContrastMin = 4.5;  // WCAG AA for text
// The share of a text box's pixels that may fall below the limit (an edge
// of a card or a picture reaching into the box, antialiased corners).
constexpr double kContrastSlack = 0.06;

double channel(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b)
{
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

double contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

struct Offscreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Offscreen()
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, int(kStageWidth), int(kStageHeight), 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Offscreen()
    {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // The luminance of a colour drawn at its opacity over the pixel at a stage point, and of the pixel itself.
    std::pair<double, double> luminancesAt(int x, int y, Rgba over) const
    {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        const double r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff, a = over.a / 255.0;
        return {luminance(a * over.r + (1 - a) * r, a * over.g + (1 - a) * g, a * over.b + (1 - a) * b),
            luminance(r, g, b)};
    }
};

// The share of a box's pixels that a text's colour stands out from by less than the limit.
double shareBelowLimit(const Offscreen& out, const TextItem& t)
{
    const int x0 = std::max(0, int(std::ceil(t.box.x))), y0 = std::max(0, int(std::ceil(t.box.y)));
    const int x1 = std::min(int(kStageWidth), int(t.box.x + t.box.w)),
              y1 = std::min(int(kStageHeight), int(t.box.y + t.box.h));
    int below = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++all;
            const auto [text, behind] = out.luminancesAt(x, y, t.colour);
            if (contrast(text, behind) < kContrastMin)
                ++below;
        }
    return all ? double(below) / all : 0.0;
}

std::vector<std::string> screenNames(const Artwork& art)
{
    std::vector<std::string> names;
    for (const auto& [name, s] : art.screens())
        names.push_back(name);
    return names;
}

TEST(Legibility, EveryArtworkTextIsLargeEnough)
{
    AppFixture f;
    for (const auto& [name, s] : f.core.artwork().screens())
        for (const auto& t : s.texts) {
            const int min = t.kind == "label" ? kLabelMin : kBodyMin;
            EXPECT_GE(t.size, min) << name << ": \"" << t.text << "\"";
        }
}

// Every text each screen draws (its own, its buttons' labels and second
// lines, the pads' names), painted behind with the rest of the screen.
TEST(Legibility, EveryTextOnEveryScreenIsLargeAndClearAgainstWhatIsBehindIt)
{
    AppFixture f;
    f.finishIntro();
    Offscreen out;
    SdlPainter painter(out.renderer, f.reader, f.app.assets());
    painter.preload(1, {});
    painter.preloadAll();
    int measured = 0;
    for (const std::string& name : screenNames(f.core.artwork())) {
        f.app.showScreen(name);
        const DrawList all = SceneBuilder::build(f.app, nullptr);
        DrawList behind;
        std::vector<TextItem> texts;
        for (const auto& item : all.items()) {
            if (const auto* t = std::get_if<TextItem>(&item))
                texts.push_back(*t);
            else
                behind.append(item);
        }
        painter.paint(behind, int(kStageWidth), int(kStageHeight));
        SDL_RenderPresent(out.renderer);
        for (const TextItem& t : texts) {
            if (t.fitWidth)
                continue;  // the score: the level's own, set to fit its box
            ++measured;
            EXPECT_GE(t.pointSize, kLabelMin) << name << ": \"" << t.text << "\"";
            EXPECT_LE(shareBelowLimit(out, t), kContrastSlack)
                << name << ": \"" << t.text << "\" is not clear against what is behind it";
        }
    }
    EXPECT_GT(measured, 300);
}

TEST(Legibility, NothingToReadOnALevelScreenLiesUnderItsOverlays)
{
    AppFixture f;
    int levels = 0;
    for (const auto& [name, s] : f.core.artwork().screens()) {
        if (s.background != "bg_level")
            continue;
        ++levels;
        for (const auto& t : s.texts)
            EXPECT_FALSE(t.box.overlaps(CatchLevel::kOverlayRect)) << name << ": \"" << t.text << "\"";
        for (const auto& i : s.images) {
            if (i.name != "lane_guide") {
                EXPECT_FALSE(i.box.overlaps(CatchLevel::kOverlayRect)) << name << ": " << i.name;
            }
        }
    }
    EXPECT_EQ(levels, 24);
    EXPECT_FALSE(LevelLook::kMeter.overlaps(CatchLevel::kOverlayRect));
}

}  // namespace
