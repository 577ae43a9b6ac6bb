#include "looks/level_look.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace palette;

Rgba withAlpha(Rgba c, double a) { return {c.r, c.g, c.b, std::uint8_t(std::lround(std::clamp(a, 0.0, 1.0) * c.a))}; }

Rect around(double cx, double cy, double r) { return {cx - r, cy - r, 2 * r, 2 * r}; }

// The lanes' floor: where the pointer's marker sits, under the falling notes' catchers.
constexpr double kMarkerTop = 444, kMarkerBottom = 466;

}  // namespace

static_assert(
    LevelLook::kBurstMs <= CatchLevel::kFeedbackLastsMs && LevelLook::kPulseMs <= CatchLevel::kFeedbackLastsMs,
    "the app draws a level's feedback only while the level says it moves");

double LevelLook::age(const std::optional<CatchLevel::Moment>& m, double nowMs, double lastsMs)
{
    if (!m || nowMs < m->atMs)
        return 1.0;
    return std::min(1.0, (nowMs - m->atMs) / lastsMs);
}

bool LevelLook::goalReachable(const CatchLevel& level)
{
    const int toGo = level.definition().winScore - level.score;
    const int catchesNeeded = (toGo + CatchLevel::hitScore - 1) / CatchLevel::hitScore;
    return catchesNeeded <= level.notesLeft();
}

double LevelLook::progress(const CatchLevel& level)
{
    const int goal = level.definition().winScore;
    return goal > 0 ? std::clamp(double(level.score) / goal, 0.0, 1.0) : 0.0;
}

void LevelLook::addUnder(DrawList& list, const CatchLevel& level, double nowMs, double pointerX)
{
    (void)nowMs;
    if (level.state() != CatchLevel::State::Playing)
        return;
    // Where the catcher goes: its outline at the pointer, and a marker on
    // the lanes' floor under it. The catcher covers both once it is there.
    const Rect c = level.catcher->bounds();
    const double cx = pointerX + c.w / 2;
    if (std::abs(c.x - pointerX) >= 1)
        list.band({pointerX, c.y, c.w, c.h}, c.h / 2, 2.5, withAlpha(kSkin, 0.55));
    list.fill({cx - 22, kMarkerBottom - 5, 44, 7}, 3.5, withAlpha(kSaffron, 0.9));
    list.triangle({cx, kMarkerTop}, {cx + 13, kMarkerBottom - 7}, {cx - 13, kMarkerBottom - 7}, kSaffron);
}

void LevelLook::addOver(DrawList& list, const CatchLevel& level, double nowMs)
{
    const CatchLevel::State state = level.state();
    const CatchLevel::Feedback& fb = level.feedback();
    {
        // A catch: a bright ring and rays spreading from the catcher, while
        // the level plays (the win picture covers the catcher).
        const double b = state == CatchLevel::State::Playing ? age(fb.lastCatch, nowMs, kBurstMs) : 1.0;
        if (b < 1.0) {
            const Rect c = level.catcher->bounds();
            const double cx = fb.lastCatch->x, cy = c.y + c.h / 2, fade = 1 - b;
            const double r = 16 + 44 * b;
            list.fill(around(cx, cy, 22 * fade), 22, withAlpha(kSkin, 0.8 * fade));
            list.band(around(cx, cy, r), r, 4, withAlpha(kSaffron, fade));
            for (int k = 0; k < 8; ++k) {
                const double a = k * M_PI / 4 + M_PI / 8;
                const double r1 = r + 4, r2 = r + 4 + 16 * fade;
                list.line({cx + r1 * std::cos(a), cy + r1 * std::sin(a)},
                    {cx + r2 * std::cos(a), cy + r2 * std::sin(a)}, 4, withAlpha(kSaffron, fade));
            }
        }
        // A miss: the miss line flares, most where the note went through,
        // below the lose picture too.
        const double m = age(fb.lastMiss, nowMs, kPulseMs);
        if (m < 1.0) {
            const Rect line = CatchLevel::kMissLine;
            const double fade = 1 - m, cx = fb.lastMiss->x, cy = line.y + line.h / 2;
            list.fill({0, line.y - 10 * fade - 2, kStageWidth, line.h + 20 * fade + 4}, 0,
                withAlpha(kCoral, 0.55 * fade));
            const double r = 12 + 48 * m;
            list.band(around(cx, cy, r), r, 5, withAlpha(kCoral, fade));
        }
    }
    // The meter: the score toward the goal over its trough, ticks at every
    // tenth, the goal's flag at the end; slate, the flag struck through,
    // once the goal is out of reach. Its still parts are pictures.
    const bool reachable =
        state == CatchLevel::State::Won || (state == CatchLevel::State::Playing && goalReachable(level));
    const Rect t = kMeter;
    list.picture(reachable ? kMeterTrack : kMeterTrackOut, {t.x - 3, t.y - 3, t.w + 6, t.h + 6});
    const double p = progress(level);
    if (p > 0) {
        const Rgba fill = state == CatchLevel::State::Won ? kSaffron : reachable ? kTeal300 : kSlate500;
        list.fill({t.x, t.y, std::max(t.h, t.w * p), t.h}, t.h / 2, fill);
    }
    list.picture(kMeterTicks, t);
    list.picture(reachable ? kMeterFlag : kMeterFlagOut, {t.x + t.w + 6, t.y - 8, 28, 28});
    if (state == CatchLevel::State::Finished)
        list.picture(kEndPicture, CatchLevel::kOverlayRect);
}
