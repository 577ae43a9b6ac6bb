#include "looks/intro_look.h"

#include <algorithm>
#include <cmath>

#include "looks/screen_look.h"
#include "looks/section_style.h"

namespace {

using namespace palette;

// The struck drum springs in over kDrumInFrames, fades in over its first
// kDrumFadeFrames, rings with two ripples and gives way from kDrumOutFrom.
constexpr int kDrumInFrames = 26, kDrumFadeFrames = 8, kDrumOutFrom = 40, kDrumOutFrames = 22;
constexpr int kRippleFrom = 14, kRippleEvery = 10, kRippleFrames = 36;
// The instruments arrive from kInstrumentsFrom, one every kInstrumentEvery frames.
constexpr int kInstrumentsFrom = 30, kInstrumentEvery = 6, kInstrumentFrames = 22, kInstrumentFadeFrames = 8;
// The name grows in from kLogoFrom; the line under it follows from kTaglineFrom.
constexpr int kLogoFrom = 44, kLogoFrames = 26, kLogoFadeFrames = 10;
constexpr int kTaglineFrom = 78, kTaglineFrames = 20;

const char* const kInstruments[] = {"inst_rebana", "inst_ketipung", "inst_balasik", "inst_tamborin", "inst_icik",
    "inst_marawis", "inst_tam", "inst_jidor", "inst_bassteal", "inst_basbanjari"};

Rgba withAlpha(Rgba c, double a) { return {c.r, c.g, c.b, std::uint8_t(std::clamp(a, 0.0, 1.0) * c.a)}; }

double easeOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

double easeInOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Eases out past the target and settles back: things that land with a little bounce.
double easeOutBack(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    constexpr double c = 1.6;
    return 1 + (c + 1) * std::pow(t - 1, 3) + c * std::pow(t - 1, 2);
}

}  // namespace

void IntroLook::add(DrawList& list, const SceneView& view, int frame)
{
    const double f = frame;
    const double glide = easeInOut((f - kGlideFrom) / double(kGlideFrames));  // name and line move to the menu's places
    const double menuIn = easeOut((f - kMenuFrom) / double(kMenuFrames));     // once the name is in place
    const SectionStyle st = SectionStyle::of("shell");
    const Rect stage{0, 0, kStageWidth, kStageHeight};
    if (menuIn > 0 && view.artwork().screen("MainMenu")) {
        ScreenLook::add(list, view, "MainMenu");
        list.picture("bg_shell", stage, std::uint8_t(std::lround(255 * (1 - menuIn))));
    } else {
        // The ground stays as it is until the menu comes: a kept part, so
        // that a painter draws it once and each frame paints what moves.
        list.beginLayer(kGroundKey);
        list.ground("bg_shell", st.ground);
        list.fill(stage, 0, st.ground);
        list.picture("bg_shell", stage);
        list.endLayer();
    }

    // The struck drum: it springs in, rings (two ripples) and gives way to the name.
    const double drumIn = easeOutBack(f / kDrumInFrames);
    const double drumOut = easeOut((f - kDrumOutFrom) / double(kDrumOutFrames));
    if (drumOut < 1) {
        for (int k = 0; k < 2; ++k) {
            const double t = std::clamp((f - kRippleFrom - k * kRippleEvery) / double(kRippleFrames), 0.0, 1.0);
            if (t > 0 && t < 1) {
                const double r = 110 + 230 * easeOut(t);
                list.fill({400 - r, 200 - r, 2 * r, 2 * r}, r, withAlpha(kSaffron, 0.16 * (1 - t)));
            }
        }
        const double side = 210 * (0.25 + 0.75 * drumIn) * (1 - 0.3 * drumOut);
        list.picture("inst_rebana", {400 - side / 2, 200 - side / 2 - 40 * drumOut, side, side},
            std::uint8_t(255 * std::clamp(f / kDrumFadeFrames, 0.0, 1.0) * (1 - drumOut)));
    }

    // The ten instruments arrive one by one on a gentle arc, then step down and away.
    for (int i = 0; i < 10; ++i) {
        const double t = easeOutBack((f - kInstrumentsFrom - i * kInstrumentEvery) / double(kInstrumentFrames));
        const double fade =
            std::clamp((f - kInstrumentsFrom - i * kInstrumentEvery) / double(kInstrumentFadeFrames), 0.0, 1.0) *
            (1 - glide);
        if (t <= 0 || fade <= 0)
            continue;
        const double u = (i - 4.5) / 4.5;
        const double side = 70;
        const double x = 400 + u * 340 - side / 2;
        const double y = 300 + 26 * u * u + (1 - t) * 220 + glide * 110;
        list.picture(kInstruments[i], {x, y, side, side}, std::uint8_t(255 * fade));
    }

    // The name: it grows in at the centre, then glides to the menu's logo
    // (centred at y 84); the line under it follows to the menu's line (y 140).
    const double logoIn = easeOutBack((f - kLogoFrom) / double(kLogoFrames));
    if (logoIn > 0) {
        const double s = 0.6 + 0.4 * logoIn;
        const double cy = 160 + (84 - 160) * glide;
        const double w = 360 * s, h = 120 * s;
        list.picture("logo", {400 - w / 2, cy - h / 2, w, h},
            std::uint8_t(255 * std::clamp((f - kLogoFrom) / double(kLogoFadeFrames), 0.0, 1.0) * (1 - menuIn)));
    }
    const double tagIn = easeOut((f - kTaglineFrom) / double(kTaglineFrames));
    if (tagIn * (1 - menuIn) > 0.004) {
        const double y = 226 + (140 - 226) * glide;
        // Wrapped, as the menu sets the same line.
        list.text({"Learn the instruments of the frame-drum ensemble", {40, y + 10 * (1 - tagIn), 720, 28}, 18, false,
            withAlpha(st.text, tagIn * (1 - menuIn)), TextAlign::Centre, true, false});
    }
}
