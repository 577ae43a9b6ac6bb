/*
 * Draws the frame of a lesson video for a given time into an offscreen surface and hands out its
 * pixels. A frame is composed twice over the same code: once with the primitives only logging
 * their arguments, and again with them drawing if that log differs from the last drawn frame's.
 * Whatever a frame shows must therefore pass through a primitive that logs it, or a change would
 * go unseen. Positions and colours are worked out afresh from the time and the plan's sounds, so
 * frames may be asked for in any order; textures and fonts are cached for the painter's life.
 */
#include "lesson_painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>
#include "draw/palette.h"

namespace {

// The app's palette as SDL colours.
constexpr SDL_Color sdl(Rgba c) { return {c.r, c.g, c.b, c.a}; }
constexpr SDL_Color kInk = sdl(palette::kInk), kSkin = sdl(palette::kSkin), kSaffron = sdl(palette::kSaffron),
                    kCoral = sdl(palette::kCoral), kPlum = sdl(palette::kPlum), kPlum700 = sdl(palette::kPlum700),
                    kBand = sdl(palette::kCaptionBand), kDim = sdl(palette::kLavender), kWood = sdl(palette::kWood),
                    kSkin300 = sdl(palette::kSkin300), kHandColour = sdl(palette::kTeal300);

constexpr float kDrawX = 14, kDrawY = 40, kDrawSize = 214;          // the instrument's drawing
// The hand shapes are written in their own units and multiplied by this, 214 / 160 = 1.3375, so a
// reach of 40 units is 53.5 pixels and the hands follow the drawing when kDrawSize changes.
constexpr float kHand = kDrawSize / 160.0f;                         // a hand's size against the drawing
constexpr int kPanelX = 252, kPanelW = 368;                         // what the section teaches
constexpr float kRowX = 244, kRowW = 384, kRowY = 206, kRowH = 52;  // the strokes or the steps
constexpr double kPi = 3.14159265358979323846;
constexpr int kSmallest = 16;         // the least text size, in the frame's pixels
constexpr double kStayS = 0.55;       // how long the hand stays on the skin after a damped stroke
constexpr double kFreeHandUpS = 0.8;  // when the free hand has left the skin after damping a stroke

// Scales the colour's own alpha, clamping the factor first, so callers may pass fades that run
// past 0 or 1. An opaque colour at 0.25 gets 63, the fraction being dropped.
SDL_Color alpha(SDL_Color c, double a) { return {c.r, c.g, c.b, Uint8(std::clamp(a, 0.0, 1.0) * c.a)}; }

// Halves a surface's size with a linear filter until it is near the target, then scales to it.
SDL_Surface* shrink(SDL_Surface* src, int target)
{
    SDL_Surface* cur = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    // A linear filter reads only neighbouring pixels, so one big reduction would skip most of the
    // picture and look jagged. A width of 960 with a target of 214 goes to 480, then 240, and
    // stops since 120 would be too small; the last scaling takes 240 to 214.
    while (cur && cur->w / 2 >= target) {
        SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, cur->w / 2, cur->h / 2, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SoftStretchLinear(cur, nullptr, half, nullptr);
        SDL_FreeSurface(cur);
        cur = half;
    }
    if (!cur)
        return nullptr;
    // The result is square whatever the source's shape. The caller owns it, and still owns the
    // source, as only the converted copies are freed here.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, target, target, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_SoftStretchLinear(cur, nullptr, out, nullptr);
    SDL_FreeSurface(cur);
    return out;
}

}  // namespace

// Starts the font library if needed, makes the surface with a software renderer drawing into it,
// and loads the instrument's picture, already shrunk to its size on screen. A given picture path
// replaces the one built from the lesson. Each failure throws with the library's own message.
LessonPainter::LessonPainter(const LessonPlan& plan, const std::string& assetDir, const std::string& picture)
    : plan_(plan), assetDir_(assetDir)
{
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    r_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!r_)
        throw std::runtime_error(std::string("cannot make an offscreen renderer: ") + SDL_GetError());
    // Shapes without a texture take the renderer's blend mode; without this the translucent discs,
    // ripples and panels would overwrite what lies beneath them.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);

    const std::string path = picture.empty() ? assetDir + "/pictures/" + plan.lesson().picture + ".png" : picture;
    SDL_Surface* png = IMG_Load(path.c_str());
    if (!png)
        throw std::runtime_error("cannot read the picture " + path + ": " + IMG_GetError());
    SDL_Surface* small = shrink(png, int(kDrawSize));
    SDL_FreeSurface(png);
    if (!small)
        throw std::runtime_error("cannot scale the picture " + path);
    drawing_ = SDL_CreateTextureFromSurface(r_, small);
    SDL_FreeSurface(small);
    // Opened for the cache alone, so that a missing font file is reported here and not in the
    // middle of a video.
    font(16, false);
    font(16, true);
}

LessonPainter::~LessonPainter()
{
    // The order matters: textures belong to the renderer and go before it, and the renderer draws
    // into the surface, which goes last.
    for (auto& [k, c] : texts_)
        SDL_DestroyTexture(c.tex);
    for (auto& [k, f] : fonts_)
        TTF_CloseFont(f);
    if (drawing_)
        SDL_DestroyTexture(drawing_);
    if (r_)
        SDL_DestroyRenderer(r_);
    if (surface_)
        SDL_FreeSurface(surface_);
}

// Opens a font once for each size and weight and keeps it. The cache owns the pointer and closes
// it in the destructor, so callers must not close it.
TTF_Font* LessonPainter::font(int size, bool bold)
{
    auto key = std::make_pair(size, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return it->second;
    const std::string path = assetDir_ + "/fonts/" + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f)
        throw std::runtime_error("cannot read the font " + path + ": " + TTF_GetError());
    return fonts_[key] = f;
}

// ---- [SECTION] Primitives -------------------------------------------------

bool LessonPainter::noted(std::initializer_list<float> values, SDL_Color c, const std::string& s)
{
    // False tells the calling primitive to go on and draw; true tells it that the call has been
    // logged and it must return.
    if (!recording_)
        return false;
    // The values go in as raw bytes, so two frames match only when their arguments are bit for bit
    // the same. Shapes put a number of their own first (1 for a box, 2 for a capsule), which keeps
    // different shapes with equal arguments apart; a new primitive needs an unused one.
    for (float v : values)
        log_.append(reinterpret_cast<const char*>(&v), sizeof v);
    log_.append(reinterpret_cast<const char*>(&c), sizeof c);
    log_ += s;
    log_ += '\0';
    return true;
}

// Draws a string from its cached texture, rendering it on first use. With align 0, x is the left
// edge, with 1 the middle and with 2 the right edge; y is the top. A wrap above 0 is the line
// width in pixels, and 0 keeps the text on one line.
void LessonPainter::text(const std::string& s, int x, int y, int size, bool bold, SDL_Color c, int align, int wrap)
{
    if (s.empty() || noted({float(x), float(y), float(size), float(bold), float(align), float(wrap)}, c, s))
        return;
    const std::uint32_t rgba =
        (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
    // The position is left out of the key, so a label that moves reuses its texture. The colour is
    // packed into one integer because SDL_Color has no comparison of its own.
    auto key = std::make_tuple(s, size, bold, rgba, wrap);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* f = font(size, bold);
        TTF_SetFontWrappedAlign(f, align == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Surface* surf = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), c, Uint32(wrap))
                                     : TTF_RenderUTF8_Blended(f, s.c_str(), c);
        // A string that cannot be rendered is left out of the frame and not cached, so the next
        // drawn frame tries again.
        if (!surf)
            return;
        it = texts_.emplace(key, Cached{SDL_CreateTextureFromSurface(r_, surf), surf->w, surf->h}).first;
        SDL_FreeSurface(surf);
    }
    const Cached& t = it->second;
    // A text 50 pixels wide at x 436 starts at 411 when centred and at 386 when aligned right.
    const int dx = align == 1 ? x - t.w / 2 : align == 2 ? x - t.w : x;
    const SDL_Rect dst{dx, y, t.w, t.h};
    SDL_RenderCopy(r_, t.tex, nullptr, &dst);
}

// Builds a rounded rectangle as a fan of triangles from its middle to an outline of 28 points,
// seven to each corner at 15 degree steps. The radius is held to half the shorter side; at 0 each
// corner's points fall together and leave a plain rectangle.
void LessonPainter::box(float x, float y, float w, float h, float rad, SDL_Color c)
{
    if (noted({1, x, y, w, h, rad}, c))
        return;
    rad = std::min({rad, w / 2, h / 2});
    std::vector<SDL_FPoint> ring;
    const SDL_FPoint corners[4] = {{x + w - rad, y + rad}, {x + rad, y + rad}, {x + rad, y + h - rad},
        {x + w - rad, y + h - rad}};
    // The corners run top right, top left, bottom left, bottom right to match the angle, which
    // grows anticlockwise from the right; the sine is subtracted because y grows downwards.
    // Another order would cross the outline over itself.
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= 6; ++i) {
            const double a = (q * 90.0 + 15.0 * i) * kPi / 180.0;
            ring.push_back({corners[q].x + rad * float(std::cos(a)), corners[q].y - rad * float(std::sin(a))});
        }
    std::vector<SDL_Vertex> v;
    const SDL_FPoint mid{x + w / 2, y + h / 2};
    for (std::size_t i = 0; i < ring.size(); ++i) {
        v.push_back({mid, c, {0, 0}});
        v.push_back({ring[i], c, {0, 0}});
        // The modulo joins the last point to the first and closes the shape.
        v.push_back({ring[(i + 1) % ring.size()], c, {0, 0}});
    }
    SDL_RenderGeometry(r_, nullptr, v.data(), int(v.size()), nullptr, 0);
}

// A thick line with round ends: a rectangle of two triangles and a disc at each end. It is logged
// as one entry, since the noting run returns before the discs.
void LessonPainter::capsule(float x0, float y0, float x1, float y1, float r, SDL_Color c)
{
    if (noted({2, x0, y0, x1, y1, r}, c))
        return;
    // The floor keeps the division finite when both ends coincide; the discs then make up the
    // shape.
    const float len = std::max(1e-3f, std::hypot(x1 - x0, y1 - y0));
    const float wx = -(y1 - y0) / len * r, wy = (x1 - x0) / len * r;
    const SDL_Vertex v[6] = {{{x0 + wx, y0 + wy}, c, {0, 0}}, {{x1 + wx, y1 + wy}, c, {0, 0}},
        {{x1 - wx, y1 - wy}, c, {0, 0}}, {{x0 + wx, y0 + wy}, c, {0, 0}}, {{x1 - wx, y1 - wy}, c, {0, 0}},
        {{x0 - wx, y0 - wy}, c, {0, 0}}};
    SDL_RenderGeometry(r_, nullptr, v, 6, nullptr, 0);
    disc(x0, y0, r, c);
    disc(x1, y1, r, c);
}

// A box whose corner radius is half its side is a circle, and it is logged as that box.
void LessonPainter::disc(float cx, float cy, float r, SDL_Color c) { box(cx - r, cy - r, 2 * r, 2 * r, r, c); }

void LessonPainter::triangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint d, SDL_Color c)
{
    if (noted({4, a.x, a.y, b.x, b.y, d.x, d.y}, c))
        return;
    const SDL_Vertex v[3] = {{a, c, {0, 0}}, {b, c, {0, 0}}, {d, c, {0, 0}}};
    SDL_RenderGeometry(r_, nullptr, v, 3, nullptr, 0);
}

// The angle is in degrees, clockwise about the drawing's middle, the same turn that onDrawing
// gives to points, so a hand placed through it stays on its spot as the picture rocks.
void LessonPainter::picture(double angle)
{
    if (noted({5, float(angle)}, {}))
        return;
    const SDL_FRect dst{kDrawX, kDrawY, kDrawSize, kDrawSize};
    SDL_RenderCopyExF(r_, drawing_, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
}

// Limits what follows to an area; null lifts the limit. It must be lifted before anything outside
// the area is drawn.
void LessonPainter::clip(const SDL_Rect* area)
{
    if (noted({6, area ? float(area->x) : -1.0f}, {}))
        return;
    SDL_RenderSetClipRect(r_, area);
}

// A band reaching from r inwards by width, made of 36 segments of 10 degrees with two triangles
// each. A width greater than r fills the circle, as the inner radius stops at 0.
void LessonPainter::ring(float cx, float cy, float r, float width, SDL_Color c)
{
    if (noted({3, cx, cy, r, width}, c))
        return;
    std::vector<SDL_Vertex> v;
    constexpr int kSeg = 36;
    for (int i = 0; i < kSeg; ++i) {
        const double a0 = 2 * kPi * i / kSeg, a1 = 2 * kPi * (i + 1) / kSeg;
        const SDL_FPoint o0{cx + r * float(std::cos(a0)), cy + r * float(std::sin(a0))};
        const SDL_FPoint o1{cx + r * float(std::cos(a1)), cy + r * float(std::sin(a1))};
        const float ri = std::max(0.0f, r - width);
        const SDL_FPoint i0{cx + ri * float(std::cos(a0)), cy + ri * float(std::sin(a0))};
        const SDL_FPoint i1{cx + ri * float(std::cos(a1)), cy + ri * float(std::sin(a1))};
        for (const SDL_FPoint& p : {o0, o1, i1, o0, i1, i0})
            v.push_back({p, c, {0, 0}});
    }
    SDL_RenderGeometry(r_, nullptr, v.data(), int(v.size()), nullptr, 0);
}

// ---- [SECTION] Timing -----------------------------------------------------

double LessonPainter::sinceHit(int stroke, double t) const
{
    // A stroke that has not sounded yet gives 1e9 seconds, so each test for a recent hit fails
    // without a special case.
    double best = 1e9;
    for (const auto& s : plan_.sounds())
        if (s.stroke == stroke && s.timeS <= t)
            best = std::min(best, t - s.timeS);
    return best;
}

double LessonPainter::untilHit(int stroke, double t) const
{
    // Strictly later sounds only: a hit exactly at t has age 0 in sinceHit and is no longer
    // awaited here. With no hit to come the answer is again 1e9.
    double best = 1e9;
    for (const auto& s : plan_.sounds())
        if (s.stroke == stroke && s.timeS > t)
            best = std::min(best, s.timeS - t);
    return best;
}

// ---- [SECTION] The drawing and its hands ----------------------------------

SDL_FPoint LessonPainter::onDrawing(double x, double y, double angle) const
{
    // Lesson coordinates run from 0 to 240 with the middle at 120, 120. The point is turned about
    // that middle, then scaled into the drawing's square: 240, 120 lands on 228, 147 unturned, and
    // on 121, 254 at 90 degrees.
    const double a = angle * kPi / 180.0, dx = x - 120.0, dy = y - 120.0;
    const double rx = dx * std::cos(a) - dy * std::sin(a), ry = dx * std::sin(a) + dy * std::cos(a);
    return {kDrawX + float((rx + 120.0) / 240.0) * kDrawSize, kDrawY + float((ry + 120.0) / 240.0) * kDrawSize};
}

double LessonPainter::shakeAngle(double t) const
{
    // Sums a fading swing for each shaken or rolled stroke: up to 7 degrees, nine swings a second,
    // starting from 0 so the picture does not jump at the hit.
    double angle = 0;
    for (int i = 0; i < int(plan_.lesson().strokes.size()); ++i) {
        const LessonStroke& st = plan_.lesson().strokes[std::size_t(i)];
        if (st.hand != Hand::Shake && st.hand != Hand::Roll)
            continue;
        const double age = sinceHit(i, t);
        const double length = st.hand == Hand::Roll ? 0.6 : 0.18;
        // By twice the length the swing has faded to about 0.135 of its size, under one degree, so
        // cutting it there hardly shows. A shake stops after 0.36 s and a roll after 1.2 s.
        if (age < length * 2)
            angle += 7.0 * std::sin(2 * kPi * 9 * age) * std::exp(-age / length);
    }
    return angle;
}

void LessonPainter::drawInstrument(double t, const LessonPlan::Section& s)
{
    disc(kDrawX + kDrawSize / 2, kDrawY + kDrawSize / 2, kDrawSize / 2 + 4, alpha(kPlum700, 0.55));
    // A shaken instrument rocks with the shake, and settles; its holding hand goes with it.
    const double angle = shakeAngle(t);
    // Later shapes cover earlier ones, so the picture goes over its backing disc and under the
    // hands and markers.
    picture(angle);
    // The free hand leaves its rest while it damps a stroke.
    bool damping = false;
    for (int i = 0; i < int(plan_.lesson().strokes.size()); ++i) {
        // The window from 0.1 s to kFreeHandUpS is the one drawMarker uses to bring the free hand
        // to the skin. Keep the two alike, or that hand would be seen in two places or in neither.
        const double age = sinceHit(i, t);
        damping = damping || (plan_.lesson().strokes[std::size_t(i)].ring == Ring::FreeHandDamps && age > 0.1 &&
                                 age < kFreeHandUpS);
    }
    if (!damping)
        drawHoldingHand(angle, s.part == LessonPlan::Part::Intro);

    const auto& strokes = plan_.lesson().strokes;
    if (s.part == LessonPlan::Part::Intro) {
        // The playing hand waits above its first stroke.
        const LessonStroke& st = strokes[0];
        // Shaken and rolled strokes have no hand shape in drawHand, so there is nothing to wait or
        // to tag.
        if (st.hand != Hand::Shake && st.hand != Hand::Roll) {
            const SDL_FPoint p = onDrawing(st.x, st.y);
            drawHand(st.hand, p.x, p.y, 1.0, false);
            // The tag goes just under the waiting hand (or mallet head), where it is seen.
            const float ux = plan_.lesson().fromLeft ? -0.64f : 0.64f, reach = 40.0f * kHand;
            // The 0.64 and 0.77 repeat the direction in drawHand and must change with it. At full
            // lift the hand stands 34 pixels aside and 41 above the spot, which puts the tag's
            // middle about 17 above it.
            tag("right hand", p.x + ux * reach, p.y - 0.77f * reach + 24.0f);
        }
        return;
    }
    if (s.part == LessonPlan::Part::Close)
        return;
    // The count-in comes through here as well, and untilHit looks at the whole plan, so a hand can
    // start down for the pattern's first stroke while the count still runs.
    for (int i = 0; i < int(strokes.size()); ++i) {
        // The stroke being taught is marked fully; in the pattern each hand shows only as it plays.
        if (s.part == LessonPlan::Part::Stroke && s.stroke != i)
            continue;
        drawMarker(i, t, s.part == LessonPlan::Part::Stroke);
    }
}

void LessonPainter::tag(const std::string& s, float x, float y)
{
    // The width is estimated from the length in bytes, not measured: "right hand" gets 12 + 98 =
    // 110 pixels, and its middle is then kept between 57 and 183. Labels must stay within 22
    // bytes, beyond which the clamp's lower bound passes its upper one.
    const float w = 12.0f + 9.8f * float(s.size());
    x = std::clamp(x, w / 2 + 2, float(kPanelX) - 14 - w / 2);  // whole, within the drawing's area
    box(x - w / 2, y - 12, w, 24, 12, alpha(kInk, 0.85));
    text(s, int(x), int(y - 10), kSmallest, true, kSkin, 1);
}

void LessonPainter::drawHoldingHand(double angle, bool tagged)
{
    const Lesson& l = plan_.lesson();
    const SDL_FPoint p = onDrawing(l.holdX, l.holdY, angle);
    // A gripping hand: the palm against the instrument, fingers curled round it, the thumb across.
    for (int pass = 0; pass < 2; ++pass) {
        // The whole hand is drawn in ink 2 pixels larger, then again in its colour on top.
        // Finishing one pass before the other leaves an outline round the whole shape with no
        // lines between its parts.
        const float g = pass == 0 ? 2.0f : 0.0f;
        const SDL_Color c = pass == 0 ? kInk : kHandColour;
        // u points away from the drawing's middle: the arm comes from outside, the fingers reach in.
        const SDL_FPoint mid = onDrawing(120, 120);
        const float len = std::max(1.0f, std::hypot(p.x - mid.x, p.y - mid.y));
        // u and n are a pair of unit directions, outwards and across, so at(a, b) places each part
        // by its distance along them. The drawing's middle stays put as it turns, so the arm
        // swings round with the hold point.
        const float ux = (p.x - mid.x) / len, uy = (p.y - mid.y) / len, nx = -uy, ny = ux, k = kHand;
        auto at = [&](float a, float b) {
            return SDL_FPoint{p.x + (ux * a + nx * b) * k, p.y + (uy * a + ny * b) * k};
        };
        const SDL_FPoint w0 = at(10, 0), w1 = at(36, 0), palm = at(4, 0), t0 = at(6, -12), t1 = at(-12, -15);
        capsule(w0.x, w0.y, w1.x, w1.y, 8.0f * k + g, c);  // the wrist
        disc(palm.x, palm.y, 12 * k + g, c);
        for (int f = 0; f < 4; ++f) {
            const SDL_FPoint tip = at(-7, -10.5f + 7.0f * float(f));  // fingers curled round
            disc(tip.x, tip.y, 3.8f * k + g, c);
        }
        capsule(t0.x, t0.y, t1.x, t1.y, 4.0f * k + g, c);  // the thumb
    }
    // A hand in the lower half has its tag above it and one in the upper half below it, which
    // keeps the tag towards the drawing's middle.
    if (tagged)
        tag(l.holdHand, p.x, p.y + (p.y > kDrawY + kDrawSize * 0.5f ? -30.0f : 30.0f));
}

// Draws a playing hand of the given shape at a contact point. A lift of 0 rests it on the spot and
// 1 holds it 40 units back along the arm; flash colours the part that strikes. The other hand
// comes from the opposite side.
void LessonPainter::drawHand(Hand hand, float px, float py, double lift, bool flash, bool otherHand)
{
    // u points from the contact towards the wrist, n across the hand.
    const bool left = plan_.lesson().fromLeft != otherHand;
    const float ux = left ? -0.64f : 0.64f, uy = -0.77f, nx = -uy, ny = ux;
    // Moving only this origin carries the whole hand, since each part is placed from it. At lift
    // 0.5 it stands about 17 pixels aside and 21 above the contact.
    const float qx = px + ux * 40.0f * kHand * float(lift), qy = py + uy * 40.0f * kHand * float(lift);
    auto at = [&](float a, float b) {
        return SDL_FPoint{qx + (ux * a + nx * b) * kHand, qy + (uy * a + ny * b) * kHand};
    };
    // Radii are scaled here as positions are in at, so the numbers below are all in hand units.
    // That includes the outline's 2, which comes to about 2.7 pixels.
    auto seg = [&](SDL_FPoint a, SDL_FPoint b, float r, SDL_Color c) { capsule(a.x, a.y, b.x, b.y, r * kHand, c); };
    auto dot = [&](SDL_FPoint a, float r, SDL_Color c) { disc(a.x, a.y, r * kHand, c); };
    const SDL_Color hot = alpha(kSaffron, 0.9);

    if (hand == Hand::Mallet) {
        // A padded mallet held at the end of its shaft.
        seg(at(8, 0), at(66, 0), 4.0f, kInk);
        seg(at(8, 0), at(66, 0), 2.5f, kWood);
        const SDL_FPoint h = at(2, 0), f = at(62, 0);
        dot(h, 11, kInk);
        dot(h, 9, flash ? kSaffron : kSkin300);
        dot(f, 10, kInk);
        dot(f, 8, kHandColour);
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const float g = pass == 0 ? 2.0f : 0.0f;
        const SDL_Color c = pass == 0 ? kInk : kHandColour;
        switch (hand) {
        case Hand::Palm: {
            // The whole hand flat: the palm's centre on the spot, fingers stretched beyond it.
            for (int f = 0; f < 4; ++f) {
                // The fingers lie at -10.5, -3.5, 3.5 and 10.5 across the hand. The middle two
                // reach to -20.5 and the outer two to -17.5, which gives the hand its rounded end.
                const float side = (f - 1.5f) * 7.0f;
                seg(at(-2, side), at(-22 + std::fabs(f - 1.5f) * 3.0f, side * 1.1f), 3.6f + g, c);
            }
            seg(at(10, 13), at(-2, 21), 4.0f + g, c);
            const SDL_FPoint m = at(6, 0);
            // Only the second pass may flash, so the outline stays ink while the hand lights up.
            dot(m, 15 + g, pass == 1 && flash ? hot : c);
            seg(at(18, 0), at(56, 0), 9.0f + g, c);
            break;
        }
        case Hand::Fingers: {
            // Flat fingers held together: the finger pads land, the palm stays back.
            for (int f = 0; f < 4; ++f) {
                const float side = (f - 1.5f) * 7.0f, back = std::fabs(f - 1.5f) * 3.0f;
                seg(at(back, side), at(24, side), 3.6f + g, pass == 1 && flash ? hot : c);
            }
            const SDL_FPoint m = at(36, 0);
            dot(m, 14 + g, c);
            seg(at(34, 13), at(22, 21), 4.0f + g, c);
            seg(at(46, 0), at(80, 0), 9.0f + g, c);
            break;
        }
        case Hand::Fingertips: {
            // Curled fingers: the hand stands on its tips, each finger arched up
            // to high knuckles, the palm and wrist raised behind them.
            const SDL_FPoint up{0.0f, -1.0f};
            // Raises a point straight up the screen and not along the arm, so the knuckles arch
            // over the tips whichever side the hand comes from.
            auto above = [&](SDL_FPoint p, float d) {
                return SDL_FPoint{p.x + up.x * d * kHand, p.y + up.y * d * kHand};
            };
            for (int f = 0; f < 4; ++f) {
                const float side = (f - 1.5f) * 8.0f;
                const SDL_FPoint tip = at(0, side), knuckle = above(at(6, side * 0.8f), 20);
                seg(tip, above(at(-4, side), 10), 3.4f + g, c);
                seg(above(at(-4, side), 10), knuckle, 3.8f + g, c);
                dot(tip, 3.8f + g, pass == 1 && flash ? kSaffron : c);
                dot(knuckle, 4.6f + g, c);
            }
            const SDL_FPoint m = above(at(18, 0), 22);
            dot(m, 13 + g, c);
            seg(above(at(16, 12), 22), above(at(6, 18), 14), 4.0f + g, c);
            seg(above(at(28, 0), 22), above(at(62, 0), 22), 9.0f + g, c);
            break;
        }
        case Hand::OneFinger: {
            // A loose fist with the index finger out.
            seg(at(0, -2), at(24, -6), 3.6f + g, pass == 1 && flash ? hot : c);
            const SDL_FPoint m = at(30, 2);
            dot(m, 13 + g, c);
            for (int f = 0; f < 3; ++f) {
                const SDL_FPoint k = at(22, 1.0f + 6.0f * float(f));
                dot(k, 4.2f + g, c);
            }
            seg(at(40, 2), at(74, 2), 9.0f + g, c);
            break;
        }
        // The mallet has returned before the loop, and shaken or rolled strokes are shown by
        // arrows in drawMarker, so nothing is drawn for them here.
        case Hand::Mallet:
        case Hand::Shake:
        case Hand::Roll:
            break;
        }
    }
}

void LessonPainter::drawMarker(int stroke, double t, bool current)
{
    const LessonStroke& st = plan_.lesson().strokes[std::size_t(stroke)];
    const SDL_FPoint p = onDrawing(st.x, st.y);
    const float px = p.x, py = p.y;
    const double age = sinceHit(stroke, t), until = untilHit(stroke, t);

    // Where: a ring on the spot; an open stroke sends ripples out for as
    // long as the skin rings, a damped one a single short one.
    ring(px, py, 12, 2, alpha(kInk, current ? 1.0 : 0.5));
    // Fits inside the ink ring, which covers radius 12 to 10, so that one becomes its outline.
    ring(px, py, 10, 3.0f, alpha(kCoral, current ? 1.0 : 0.5));
    const bool open = st.ring == Ring::Open || st.ring == Ring::Shaken;
    const double ringS = open ? 1.2 : 0.3;
    if (age < ringS) {
        // A ripple starts every 0.3 s and grows from radius 10 to 34 over 0.45 s. At age 0.7 the
        // first is gone and those started at 0.3 and 0.6 stand at about 31 and 15. Later ones
        // start fainter. A stroke that is not open leaves after one, whose 0.3 s end its growth at
        // 26.
        for (double start = 0; start <= age; start += 0.3) {
            const double k = (age - start) / 0.45;
            if (k < 1.0)
                ring(px, py, float(10 + 24 * k), 3, alpha(kSaffron, (1.0 - k) * (1.0 - start / ringS)));
            if (!open)
                break;
        }
        disc(px, py, 5, alpha(kSaffron, 1.0 - age / ringS));
    }

    if (st.hand == Hand::Shake || st.hand == Hand::Roll) {
        // Shake: arrows either side of the jingles, bright while it sounds; a roll keeps them going.
        const double length = st.hand == Hand::Roll ? 1.0 : 0.5;
        // Full at the hit and fading from there; at rest 0.3 gives an opacity of 0.51, so the
        // arrows stay visible while waiting.
        const double strength = age < length ? 1.0 - age / length : 0.3;
        const SDL_Color c = alpha(kSkin, 0.3 + 0.7 * strength);
        const int arrows = st.hand == Hand::Roll ? 3 : 1;
        for (int a = 0; a < arrows; ++a)
            for (int side : {-1, 1}) {
                // Each further pair stands 9 pixels farther out and 9 lower; side mirrors the pair
                // and turns its tips outwards.
                const float ax = px + side * (28.0f + 9.0f * float(a)), ay = py - 26.0f + 9.0f * float(a);
                box(ax - 8, ay - 1.5f, 16, 3, 1.5f, c);
                const float tip = ax + side * 10.0f;
                triangle({tip, ay}, {tip - side * 7.0f, ay - 6}, {tip - side * 7.0f, ay + 6}, c);
            }
        return;
    }
    // How: the hand comes down onto the spot on time; an open stroke lifts
    // off at once, a damped one stays on the skin a moment first.
    const double stay = st.ring == Ring::Damped ? kStayS : 0.0;
    const double off = liftAt(st.ring, age, until);
    // Only the hand is left out here; the rings and ripples above have been drawn by now, so the
    // spots stay marked between strokes.
    if (!current && off >= 1.0)
        return;  // in the pattern, a hand shows only while it plays
    // The contact lights up for 0.15 s, or for as long as a damped hand stays on the skin.
    drawHand(st.hand, px, py, off, age < 0.15 || (stay > 0 && age < stay));
    if (st.ring == Ring::FreeHandDamps && age < kFreeHandUpS && age > 0.1) {
        // The free hand comes down flat beside the spot and stops the ring.
        const double down = std::min((age - 0.1) / 0.12, 1.0) * std::min((kFreeHandUpS - age) / 0.15, 1.0);
        // down rises from 0 to 1 between 0.1 and 0.22 s after the hit, holds, and falls back from
        // 0.65 to 0.8 s; its complement is the lift. The hand lands 22 pixels below the spot to
        // leave the playing hand in view.
        drawHand(Hand::Palm, px, py + 22.0f, 1.0 - down, false, true);
    }
}

// ---- [SECTION] The panel and the row --------------------------------------

void LessonPainter::drawPanel(double t, const LessonPlan::Section& s)
{
    const auto& lesson = plan_.lesson();
    const int x = kPanelX, w = kPanelW;
    box(float(x) - 8, kDrawY, float(w) + 16, kRowY - kDrawY - 8, 12, alpha(kPlum700, 0.35));
    switch (s.part) {
    case LessonPlan::Part::Intro:
        text(lesson.name, x + 4, 48, 34, true, kSkin);
        text("Holding it", x + 4, 98, kSmallest, false, kDim);
        text(lesson.holds, x + 4, 118, 16, false, kSkin, 0, w - 8);
        text(lesson.plays, x + 4, 162, 16, false, kSkin, 0, w - 8);
        break;
    case LessonPlan::Part::Stroke: {
        const LessonStroke& st = lesson.strokes[std::size_t(s.stroke)];
        const double age = sinceHit(s.stroke, t);
        // Runs from 1 to 0 in the 0.3 s after a hit; the title is saffron while it is above 0.
        const double pop = age < 0.3 ? 1.0 - age / 0.3 : 0.0;
        text("Stroke " + std::to_string(s.stroke + 1) + " of " + std::to_string(lesson.strokes.size()), x + 4, 44,
            kSmallest, false, kDim);
        const std::string title = strokeTitle(lesson, s.stroke);
        text(title, x + 4, 64, title.size() > 8 ? 30 : 40, true, pop > 0 ? kSaffron : kSkin);
        // The stroke's facts as chips: hand shape, place, what the hand does after.
        float cx = float(x) + 4;
        std::string last;
        for (const std::string& chip : {std::string(handName(st.hand)), st.where, std::string(ringName(st.ring))}) {
            // A stroke without a place, or a chip with the same words as the one before it, takes
            // no room in the line.
            if (chip.empty() || chip == last)
                continue;
            last = chip;
            int tw = 0, th = 0;
            // Measured in the same font that text uses, so the chip fits its words with 8 pixels
            // on either side. It runs in the noting run too, as the chips' positions go into the
            // log.
            TTF_SizeUTF8(font(kSmallest, true), chip.c_str(), &tw, &th);
            const float cw = 16.0f + float(tw);
            box(cx, 116, cw, 28, 14, kPlum);
            text(chip, int(cx + cw / 2), 120, kSmallest, true, kSkin, 1);
            cx += cw + 6;
        }
        // The hits, counted as they sound.
        int heard = 0;
        // Counting from the section's start leaves out hits of this stroke in earlier sections.
        for (const auto& snd : plan_.sounds())
            if (snd.stroke == s.stroke && snd.timeS >= s.startS && snd.timeS <= t)
                ++heard;
        text("Hits", x + 4, 158, kSmallest, false, kDim);
        for (int k = 0; k < LessonPlan::kHitsPerStroke; ++k)
            disc(float(x) + 56 + 26 * float(k), 168, 8, k < heard ? kSaffron : alpha(kSkin, 0.25));
        break;
    }
    case LessonPlan::Part::CountIn: {
        // The clamp keeps the beat in range at the section's very edges. With steps of 1 s, 2.4 s
        // into the section gives beat 2, shown as 3, and a phase of 0.4.
        const int beat = std::clamp(int((t - s.startS) / s.stepS), 0, s.steps - 1);
        const double phase = (t - s.startS) / s.stepS - beat;
        text(s.slow ? "Slowly: 60 beats a minute" : "At tempo: 120 beats a minute", x + 4, 52, 18, true, kSkin);
        text("Count in", x + 4, 80, kSmallest, false, kDim);
        const int size = phase < 0.25 ? 80 : 68;
        // Taking half the size from 142 keeps the number's middle in place as it shrinks from 80
        // to 68 after a quarter of the beat.
        text(std::to_string(beat + 1), x + w / 2, 142 - size / 2, size, true, beat == 0 ? kSaffron : kSkin, 1);
        break;
    }
    case LessonPlan::Part::Pattern: {
        const double steps = (t - s.startS) / s.stepS;
        // The step counts through all passes and is then folded into one. With 8 steps and 2
        // passes, 10.4 steps in gives step 2 of the second pass. The clamp keeps the section's end
        // on the last step instead of wrapping to the first.
        const int k = std::clamp(int(steps), 0, s.steps * s.passes - 1) % s.steps;
        const int stroke = lesson.pattern[std::size_t(k)];
        const double phase = steps - std::floor(steps);
        text(s.slow ? "Slowly: 60 beats a minute" : "At tempo: 120 beats a minute", x + 4, 52, 18, true, kSkin);
        text("Pass " + std::to_string(std::min(int(steps) / s.steps, s.passes - 1) + 1) + " of " +
                 std::to_string(s.passes) + (s.slow ? ", one step a second" : ""),
            x + 4, 80, kSmallest, false, kDim);
        // A negative entry in the pattern is a rest and must not be used as an index into the
        // strokes.
        if (stroke >= 0) {
            const std::string name = strokeTitle(lesson, stroke);
            const int size = name.size() > 8 ? 30 : 44;
            // The name is 6 larger for the first 0.3 of a step and saffron for the first half, so
            // the same stroke twice in a row is still seen as two.
            text(name, x + w / 2, 106, phase < 0.3 ? size + 6 : size, true, phase < 0.5 ? kSaffron : kSkin, 1);
        } else {
            text("rest", x + w / 2, 116, 28, false, kDim, 1);
        }
        // The coins the game's notes carry for these strokes.
        std::string legend;
        for (int i = 0; i < int(lesson.strokes.size()); ++i)
            legend += (i ? "   " : "") + std::string(coinOf(lesson.strokes[std::size_t(i)].sound)) + " " +
                      strokeTitle(lesson, i);
        text(legend, x + 4, 172, kSmallest, false, kSkin, 0, w - 8);
        break;
    }
    case LessonPlan::Part::Close:
        text("Well done!", x + 4, 56, 34, true, kSaffron);
        text("Now play the " + lesson.name + " yourself on its pads.", x + 4, 108, 16, false, kSkin, 0, w - 8);
        break;
    }
}

void LessonPainter::drawRow(double t, const LessonPlan::Section& s)
{
    const auto& lesson = plan_.lesson();
    const bool steps = s.part == LessonPlan::Part::CountIn || s.part == LessonPlan::Part::Pattern;
    // The steps of the pattern, or the instrument's strokes; the sounding or taught one highlighted.
    const int n = steps ? int(lesson.pattern.size()) : int(lesson.strokes.size());
    // Stays at -1 in the intro, the count-in and the close, which matches no box, so none is lit.
    int current = -1;
    if (s.part == LessonPlan::Part::Pattern)
        current = std::clamp(int((t - s.startS) / s.stepS), 0, s.steps * s.passes - 1) % s.steps;
    if (s.part == LessonPlan::Part::Stroke)
        current = s.stroke;
    // The boxes share the row's width whatever their number: 8 of them with 7 gaps of 6 get (384 -
    // 42) / 8 = 42.75 each. The row needs at least one entry, as n divides.
    const float gap = 6, w = (kRowW - gap * float(n - 1)) / float(n);
    for (int k = 0; k < n; ++k) {
        const float bx = kRowX + float(k) * (w + gap);
        const int stroke = steps ? lesson.pattern[std::size_t(k)] : k;
        const bool on = k == current;
        const double fill = s.part == LessonPlan::Part::CountIn || s.part == LessonPlan::Part::Intro ? 0.5 : 0.9;
        box(bx, kRowY, w, kRowH, 8, on ? kSaffron : alpha(kPlum700, fill));
        if (steps) {
            // A step: its beat's number over the coin of its stroke (a dash for a rest).
            const std::string coin = stroke < 0 ? "-" : coinOf(lesson.strokes[std::size_t(stroke)].sound);
            text(std::to_string(k + 1), int(bx + w / 2), int(kRowY + 3), kSmallest, false, on ? kInk : kDim, 1);
            text(coin, int(bx + w / 2), int(kRowY + 22), 22, true, on ? kInk : (stroke < 0 ? kDim : kSkin), 1);
            continue;
        }
        // Two strokes of one name show the pad's second line under it.
        std::string label = stroke < 0 ? "-" : lesson.strokes[std::size_t(stroke)].name;
        // strokeTitle giving something other than the bare name is the sign that the name alone
        // does not tell the stroke apart.
        const bool shared = stroke >= 0 && strokeTitle(lesson, stroke) != label;
        if (shared)
            label += "\n" + lesson.strokes[std::size_t(stroke)].where;
        const int size = kSmallest;
        const int lines = shared ? 2 : 1;
        // Takes a line as 1.18 times the text size to centre the label: one line starts at y 222
        // and two at 213. The wrap width also makes the renderer honour the line break in the
        // label.
        text(label, int(bx + w / 2), int(kRowY + (kRowH - float(size * lines) * 1.18f) / 2), size, true,
            on ? kInk : (stroke < 0 ? kDim : kSkin), 1, int(w) - 2);
    }
}

// Gives the hand's height, 0 on the skin and 1 fully up, as the lower of two ramps: coming down
// over the 0.3 s before the next hit, and lifting over 0.25 s after the last. An open stroke 0.1 s
// old with no hit near is at 0.4; a damped one is at 0 until 0.55 s and at 0.5 by 0.675 s.
double LessonPainter::liftAt(Ring ring, double sinceHitS, double untilHitS)
{
    const double stay = ring == Ring::Damped ? kStayS : 0.0;
    const double approach = std::min(untilHitS / 0.3, 1.0);
    const double lift = sinceHitS < stay ? 0.0 : std::min((sinceHitS - stay) / 0.25, 1.0);
    return std::clamp(std::min(approach, lift), 0.0, 1.0);
}

// Paints one hand alone, resting at the frame's middle, over the same surface that paint uses. The
// log is emptied because the pixels no longer match it; a composed frame's log has entries, so the
// next paint differs from it and draws.
const std::uint8_t* LessonPainter::paintHand(Hand hand)
{
    lastLog_.clear();  // the next frame is drawn afresh
    SDL_SetRenderDrawColor(r_, kInk.r, kInk.g, kInk.b, 255);
    SDL_RenderClear(r_);
    drawHand(hand, kWidth / 2.0f, kHeight / 2.0f, 0.0, false);
    SDL_RenderPresent(r_);
    // The pixels belong to the painter: they change with the next frame painted and are gone with
    // the painter, so copy them to keep them.
    return static_cast<const std::uint8_t*>(surface_->pixels);
}

const std::uint8_t* LessonPainter::paint(double t)
{
    // The frame is first only noted; a frame noted the same as the last one
    // is the last one's pixels, and is not drawn again.
    log_.clear();
    recording_ = true;
    // Both runs must make the same calls, so compose and what it calls may depend on the time and
    // the plan but not on recording_ or on anything the first run changes.
    compose(t);
    recording_ = false;
    if (log_ != lastLog_) {
        SDL_SetRenderDrawColor(r_, kInk.r, kInk.g, kInk.b, 255);
        SDL_RenderClear(r_);
        compose(t);
        // Drawing calls may be queued by the renderer; this carries them out, so the surface holds
        // the whole frame before its pixels are handed back.
        SDL_RenderPresent(r_);
        // Done only after drawing, so lastLog_ describes what the surface holds. Swapping avoids
        // copying the log.
        lastLog_.swap(log_);
    }
    return static_cast<const std::uint8_t*>(surface_->pixels);
}

void LessonPainter::compose(double t)
{
    const LessonPlan::Section& s = plan_.sectionAt(t);
    box(0, 0, kWidth, 32, 0, kPlum700);
    text(plan_.lesson().name + " lesson", 18, 6, 18, true, kSkin);
    const char* part = s.part == LessonPlan::Part::Intro    ? "Holding it"
                       : s.part == LessonPlan::Part::Stroke ? "The strokes"
                       : s.part == LessonPlan::Part::Close  ? "Your turn"
                                                            : "A short pattern";
    text(part, kWidth - 18, 7, kSmallest, false, kSkin, 2);
    // The drawing's hands stay within its own area.
    const SDL_Rect drawingArea{0, 34, kPanelX - 12, kBandTop - 6 - 34};
    clip(&drawingArea);
    drawInstrument(t, s);
    // Lifted before the panel and the row, which lie outside the drawing's area and would
    // otherwise be cut away.
    clip(nullptr);
    drawPanel(t, s);
    drawRow(t, s);
    // The captions' band: its plain ground only, drawn last so nothing reaches into it.
    box(0, kBandTop, kWidth, kHeight - kBandTop, 0, kBand);
}
