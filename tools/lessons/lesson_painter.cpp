#include "lesson_painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>
#include "scene/palette.h"

namespace {

// The app's palette as SDL colours.
constexpr SDL_Color sdl(Rgba c) { return {c.r, c.g, c.b, c.a}; }
constexpr SDL_Color kInk = sdl(palette::kInk), kSkin = sdl(palette::kSkin), kSaffron = sdl(palette::kSaffron),
                    kCoral = sdl(palette::kCoral), kPlum = sdl(palette::kPlum), kPlum700 = sdl(palette::kPlum700),
                    kBand = sdl(palette::kCaptionBand), kDim = sdl(palette::kLavender);

constexpr float kDrawX = 22, kDrawY = 40, kDrawSize = 208;  // the instrument's drawing
constexpr double kPi = 3.14159265358979323846;

SDL_Color alpha(SDL_Color c, double a) { return {c.r, c.g, c.b, Uint8(std::clamp(a, 0.0, 1.0) * c.a)}; }

// Halves a surface's size with a linear filter until it is near the target, then scales to it.
SDL_Surface* shrink(SDL_Surface* src, int target)
{
    SDL_Surface* cur = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    while (cur && cur->w / 2 >= target) {
        SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, cur->w / 2, cur->h / 2, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SoftStretchLinear(cur, nullptr, half, nullptr);
        SDL_FreeSurface(cur);
        cur = half;
    }
    if (!cur)
        return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, target, target, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_SoftStretchLinear(cur, nullptr, out, nullptr);
    SDL_FreeSurface(cur);
    return out;
}

}  // namespace

LessonPainter::LessonPainter(const LessonPlan& plan, const std::string& assetDir) : plan_(plan), assetDir_(assetDir)
{
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    r_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!r_)
        throw std::runtime_error(std::string("cannot make an offscreen renderer: ") + SDL_GetError());
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);

    const std::string path = assetDir + "/pictures/" + plan.lesson().picture + ".png";
    SDL_Surface* png = IMG_Load(path.c_str());
    if (!png)
        throw std::runtime_error("cannot read the picture " + path + ": " + IMG_GetError());
    SDL_Surface* small = shrink(png, int(kDrawSize));
    SDL_FreeSurface(png);
    if (!small)
        throw std::runtime_error("cannot scale the picture " + path);
    drawing_ = SDL_CreateTextureFromSurface(r_, small);
    SDL_FreeSurface(small);
    font(16, false);
    font(16, true);
}

LessonPainter::~LessonPainter()
{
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

void LessonPainter::text(const std::string& s, int x, int y, int size, bool bold, SDL_Color c, int align, int wrap)
{
    if (s.empty())
        return;
    const std::uint32_t rgba =
        (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
    auto key = std::make_tuple(s, size, bold, rgba, wrap);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* f = font(size, bold);
        TTF_SetFontWrappedAlign(f, align == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Surface* surf = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), c, Uint32(wrap))
                                     : TTF_RenderUTF8_Blended(f, s.c_str(), c);
        if (!surf)
            return;
        it = texts_.emplace(key, Cached{SDL_CreateTextureFromSurface(r_, surf), surf->w, surf->h}).first;
        SDL_FreeSurface(surf);
    }
    const Cached& t = it->second;
    const int dx = align == 1 ? x - t.w / 2 : align == 2 ? x - t.w : x;
    const SDL_Rect dst{dx, y, t.w, t.h};
    SDL_RenderCopy(r_, t.tex, nullptr, &dst);
}

void LessonPainter::box(float x, float y, float w, float h, float rad, SDL_Color c)
{
    rad = std::min({rad, w / 2, h / 2});
    std::vector<SDL_FPoint> ring;
    const SDL_FPoint corners[4] = {{x + w - rad, y + rad}, {x + rad, y + rad}, {x + rad, y + h - rad},
        {x + w - rad, y + h - rad}};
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
        v.push_back({ring[(i + 1) % ring.size()], c, {0, 0}});
    }
    SDL_RenderGeometry(r_, nullptr, v.data(), int(v.size()), nullptr, 0);
}

void LessonPainter::capsule(float x0, float y0, float x1, float y1, float r, SDL_Color c)
{
    const float len = std::max(1e-3f, std::hypot(x1 - x0, y1 - y0));
    const float wx = -(y1 - y0) / len * r, wy = (x1 - x0) / len * r;
    const SDL_Vertex v[6] = {{{x0 + wx, y0 + wy}, c, {0, 0}}, {{x1 + wx, y1 + wy}, c, {0, 0}},
        {{x1 - wx, y1 - wy}, c, {0, 0}}, {{x0 + wx, y0 + wy}, c, {0, 0}}, {{x1 - wx, y1 - wy}, c, {0, 0}},
        {{x0 - wx, y0 - wy}, c, {0, 0}}};
    SDL_RenderGeometry(r_, nullptr, v, 6, nullptr, 0);
    disc(x0, y0, r, c);
    disc(x1, y1, r, c);
}

void LessonPainter::disc(float cx, float cy, float r, SDL_Color c) { box(cx - r, cy - r, 2 * r, 2 * r, r, c); }

void LessonPainter::ring(float cx, float cy, float r, float width, SDL_Color c)
{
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
    double best = 1e9;
    for (const auto& s : plan_.sounds())
        if (s.stroke == stroke && s.timeS <= t)
            best = std::min(best, t - s.timeS);
    return best;
}

double LessonPainter::untilHit(int stroke, double t) const
{
    double best = 1e9;
    for (const auto& s : plan_.sounds())
        if (s.stroke == stroke && s.timeS > t)
            best = std::min(best, s.timeS - t);
    return best;
}

// ---- [SECTION] The drawing and its markers --------------------------------

void LessonPainter::drawInstrument(double t, const LessonPlan::Section& s)
{
    disc(kDrawX + kDrawSize / 2, kDrawY + kDrawSize / 2, kDrawSize / 2 + 4, alpha(kPlum700, 0.55));
    // A shaken instrument rocks with the shake, and settles.
    double angle = 0;
    for (int i = 0; i < int(plan_.lesson().strokes.size()); ++i) {
        const LessonStroke& st = plan_.lesson().strokes[std::size_t(i)];
        if (st.way != StrokeWay::Shake)
            continue;
        const double age = sinceHit(i, t);
        const double length = st.sound == "Ser" ? 0.6 : 0.18;
        if (age < length * 2)
            angle += 7.0 * std::sin(2 * kPi * 9 * age) * std::exp(-age / length);
    }
    const SDL_FRect dst{kDrawX, kDrawY, kDrawSize, kDrawSize};
    SDL_RenderCopyExF(r_, drawing_, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);

    const auto& strokes = plan_.lesson().strokes;
    for (int i = 0; i < int(strokes.size()); ++i) {
        // The stroke being taught is marked fully; in the pattern each hand shows only as it plays.
        const bool current = s.part == LessonPlan::Part::Stroke && s.stroke == i;
        if (s.part == LessonPlan::Part::Stroke && s.stroke != i)
            continue;
        if (s.part == LessonPlan::Part::Intro || s.part == LessonPlan::Part::Close)
            continue;
        drawMarker(i, t, current);
    }
}

void LessonPainter::drawMarker(int stroke, double t, bool current)
{
    const LessonStroke& st = plan_.lesson().strokes[std::size_t(stroke)];
    const float px = kDrawX + float(st.x / 240.0) * kDrawSize, py = kDrawY + float(st.y / 240.0) * kDrawSize;
    const double age = sinceHit(stroke, t), until = untilHit(stroke, t);

    // Where: a ring on the spot, flashing out as the stroke sounds.
    ring(px, py, 13, 2, alpha(kInk, current ? 1.0 : 0.5));
    ring(px, py, 11, 3.5f, alpha(kCoral, current ? 1.0 : 0.5));
    if (age < 0.45) {
        const double k = age / 0.45;
        ring(px, py, float(10 + 26 * k), 3, alpha(kSaffron, 1.0 - k));
        disc(px, py, 6, alpha(kSaffron, 1.0 - k));
    }

    // How: the hand (or beater) comes down onto the spot on time and lifts again.
    const double approach = std::min(until / 0.3, 1.0), lift = std::min(age / 0.35, 1.0);
    const double off = std::min(approach, lift);  // 0 at the moment of the stroke
    if (st.way == StrokeWay::Shake) {
        // Shake: arrows either side of the jingles, bright while it sounds.
        const double strength = age < 0.5 ? 1.0 - age / 0.5 : 0.35;
        const SDL_Color c = alpha(kSkin, 0.4 + 0.6 * strength);
        for (int side : {-1, 1}) {
            const float ax = px + side * 30.0f, ay = py - 26.0f;
            box(ax - 9, ay - 1.5f, 18, 3, 1.5f, c);
            const float tip = ax + side * 11.0f;
            const SDL_Vertex v[3] = {{{tip, ay}, c, {0, 0}}, {{tip - side * 7.0f, ay - 6}, c, {0, 0}},
                {{tip - side * 7.0f, ay + 6}, c, {0, 0}}};
            SDL_RenderGeometry(r_, nullptr, v, 3, nullptr, 0);
        }
        return;
    }
    if (!current && off >= 1.0)
        return;  // in the pattern, a hand shows only while it plays
    // The hand comes in from the upper right along d; its fingertips land on the spot.
    const float dx = 0.64f, dy = -0.77f, nx = -dy, ny = dx;
    const float lx = float(px + 30 * off), ly = float(py - 36 * off);
    if (st.way == StrokeWay::Beater) {
        // A padded beater, swung in from the right.
        const float hx = lx + 8, hy = ly - 4;
        capsule(hx, hy, hx + 46, hy - 30, 4.0f, kInk);
        capsule(hx, hy, hx + 46, hy - 30, 2.5f, sdl(palette::kWood));
        disc(hx, hy, 11, kInk);
        disc(hx, hy, 9, kSkin);
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const float grow = pass == 0 ? 2.0f : 0.0f;
        const SDL_Color c = pass == 0 ? kInk : kSkin;
        for (int f = 0; f < 4; ++f) {
            const float side = (f - 1.5f) * 7.5f, back = 3.0f + std::fabs(f - 1.5f) * 3.5f;
            const float tx = lx + nx * side + dx * back, ty = ly + ny * side + dy * back;
            capsule(tx, ty, tx + dx * 22, ty + dy * 22, 3.6f + grow, c);
        }
        const float cx = lx + dx * 36, cy = ly + dy * 36;
        disc(cx, cy, 15 + grow, c);
        capsule(cx - nx * 12, cy - ny * 12, cx - nx * 12 - dx * 12 + nx * -6, cy - ny * 12 - dy * 12 + ny * -6,
            4.0f + grow, c);
    }
}

// ---- [SECTION] The panel and the row --------------------------------------

void LessonPainter::drawPanel(double t, const LessonPlan::Section& s)
{
    const auto& lesson = plan_.lesson();
    const int x = 250, w = 368;
    box(float(x) - 8, 44, float(w) + 16, 196, 12, alpha(kPlum700, 0.35));
    switch (s.part) {
    case LessonPlan::Part::Intro:
        text(lesson.name, x + 4, 56, 34, true, kSkin);
        text(lesson.intro, x + 4, 104, 16, false, kSkin, 0, w - 8);
        break;
    case LessonPlan::Part::Stroke: {
        const LessonStroke& st = lesson.strokes[std::size_t(s.stroke)];
        const double age = sinceHit(s.stroke, t);
        const double pop = age < 0.3 ? 1.0 - age / 0.3 : 0.0;
        text("Stroke " + std::to_string(s.stroke + 1) + " of " + std::to_string(lesson.strokes.size()), x + 4, 52, 14,
            false, kDim);
        text(st.name, x + 4, 70, 40, true, pop > 0 ? kSaffron : kSkin);
        const std::string way = wayName(st.way);
        box(float(x) + 4, 124, 14.0f + 9.0f * float(way.size()), 24, 12, kPlum);
        text(way, x + 11, 127, 14, true, kSkin);
        text(st.how, x + 4, 158, 15, false, kSkin, 0, w - 8);
        break;
    }
    case LessonPlan::Part::CountIn: {
        const int beat = std::clamp(int((t - s.startS) / s.stepS), 0, s.steps - 1);
        const double phase = (t - s.startS) / s.stepS - beat;
        text(s.slow ? "Slowly: 60 beats a minute" : "At tempo: 120 beats a minute", x + 4, 56, 18, true, kSkin);
        text("Count in", x + 4, 84, 15, false, kDim);
        const int size = phase < 0.25 ? 86 : 72;
        text(std::to_string(beat + 1), x + w / 2, 150 - size / 2, size, true, beat == 0 ? kSaffron : kSkin, 1);
        break;
    }
    case LessonPlan::Part::Pattern: {
        const double steps = (t - s.startS) / s.stepS;
        const int k = std::clamp(int(steps), 0, s.steps * s.passes - 1) % s.steps;
        const int stroke = lesson.pattern[std::size_t(k)];
        const double phase = steps - std::floor(steps);
        text(s.slow ? "Slowly: 60 beats a minute" : "At tempo: 120 beats a minute, twice", x + 4, 56, 18, true, kSkin);
        text(s.slow ? "Play along, one step a second" : "Pass " + std::to_string(int(steps) / s.steps + 1) + " of 2",
            x + 4, 84, 15, false, kDim);
        if (stroke >= 0)
            text(lesson.strokes[std::size_t(stroke)].name, x + w / 2, 120, phase < 0.3 ? 52 : 46, true,
                phase < 0.5 ? kSaffron : kSkin, 1);
        else
            text("rest", x + w / 2, 134, 28, false, kDim, 1);
        break;
    }
    case LessonPlan::Part::Close:
        text("Well done!", x + 4, 60, 34, true, kSaffron);
        text("Now play the " + lesson.name + " yourself: its strokes are on the pads of the ensemble pages.", x + 4,
            112, 16, false, kSkin, 0, w - 8);
        break;
    }
}

void LessonPainter::drawRow(double t, const LessonPlan::Section& s)
{
    const auto& lesson = plan_.lesson();
    const float y = 252, h = 34;
    if (s.part == LessonPlan::Part::CountIn || s.part == LessonPlan::Part::Pattern) {
        const int n = int(lesson.pattern.size());
        const float gap = 6, w = (596 - gap * (n - 1)) / n;
        int current = -1;
        if (s.part == LessonPlan::Part::Pattern)
            current = std::clamp(int((t - s.startS) / s.stepS), 0, s.steps * s.passes - 1) % s.steps;
        for (int k = 0; k < n; ++k) {
            const float bx = 22 + k * (w + gap);
            const int stroke = lesson.pattern[std::size_t(k)];
            const bool on = k == current;
            box(bx, y, w, h, 8, on ? kSaffron : alpha(kPlum700, s.part == LessonPlan::Part::CountIn ? 0.5 : 0.9));
            const std::string label = stroke < 0 ? "-" : lesson.strokes[std::size_t(stroke)].name;
            text(label, int(bx + w / 2), int(y + 8), label.size() > 5 ? 11 : 15, true,
                on ? kInk : (stroke < 0 ? kDim : kSkin), 1);
        }
        return;
    }
    // The instrument's strokes, the one being taught highlighted.
    const int n = int(lesson.strokes.size());
    float bx = 22;
    text("Strokes:", int(bx), int(y + 8), 15, false, kDim);
    bx += 80;
    for (int i = 0; i < n; ++i) {
        const std::string label =
            lesson.strokes[std::size_t(i)].name + " (" + wayName(lesson.strokes[std::size_t(i)].way) + ")";
        const float w = 24 + 8.5f * float(label.size());
        const bool on = s.part == LessonPlan::Part::Stroke && s.stroke == i;
        box(bx, y, w, h, 8, on ? kSaffron : alpha(kPlum700, 0.9));
        text(label, int(bx + w / 2), int(y + 8), 15, true, on ? kInk : kSkin, 1);
        bx += w + 8;
    }
}

const std::uint8_t* LessonPainter::paint(double t)
{
    const LessonPlan::Section& s = plan_.sectionAt(t);
    SDL_SetRenderDrawColor(r_, kInk.r, kInk.g, kInk.b, 255);
    SDL_RenderClear(r_);
    box(0, 0, kWidth, 34, 0, kPlum700);
    text(plan_.lesson().name + " lesson", 20, 7, 18, true, kSkin);
    const char* part = s.part == LessonPlan::Part::Intro    ? "The instrument"
                       : s.part == LessonPlan::Part::Stroke ? "The strokes"
                       : s.part == LessonPlan::Part::Close  ? "Your turn"
                                                            : "A short pattern";
    text(part, kWidth - 20, 9, 15, false, kSkin, 2);
    // Progress through the lesson along the title strip.
    box(0, 32, float(kWidth * std::clamp(t / plan_.durationS(), 0.0, 1.0)), 2, 0, kSaffron);
    box(0, 296, kWidth, kHeight - 296, 0, kBand);

    drawInstrument(t, s);
    drawPanel(t, s);
    drawRow(t, s);
    SDL_RenderPresent(r_);
    return static_cast<const std::uint8_t*>(surface_->pixels);
}
