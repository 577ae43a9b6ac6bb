#include "looks/player_look.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace palette;

constexpr Rgba kTrack{0, 0, 0, 120};  // the seek and volume bars' empty track

Rgba rgb(std::uint32_t v) { return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255}; }

Rgba withAlpha(Rgba c, std::uint8_t a) { return {c.r, c.g, c.b, a}; }

std::string clockText(double s)
{
    const int t = std::max(0, int(s + 0.25));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", t / 60, t % 60);
    return buf;
}

Rect inset(const Rect& r, double d) { return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d}; }

TextItem label(std::string text, const Rect& box, int size, bool bold, Rgba colour, TextAlign align)
{
    return {std::move(text), box, size, bold, colour, align, false, false};
}

// A filled rounded box with a rim of another colour.
void outline(DrawList& list, const Rect& box, double radius, double thickness, Rgba rim, Rgba inside)
{
    list.fill(box, radius, rim);
    list.fill(inset(box, thickness), std::max(0.0, radius - thickness), inside);
}

void addMessage(DrawList& list, const BarLayout& l, const std::string& text)
{
    const Rect p = l.picture;
    list.fill(inset(p, 0), 0, kNight);
    const double side = std::min(48.0, p.h / 4);
    const Rect sign{p.x + (p.w - side) / 2, p.y + p.h * 0.22, side, side};
    list.fill(sign, side / 2, kCoral);
    list.text(label("!", sign, int(side * 0.6), true, kSkin, TextAlign::Centre));
    list.text({text, {p.x + 24, sign.y + side + 14, p.w - 48, p.h - (sign.y + side + 14 - p.y) - 10}, 16, false, kSkin,
        TextAlign::Centre, true, false});
}

// A circular arrow: the replay sign.
void replayArrow(DrawList& list, const Rect& r, Rgba colour)
{
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::min(r.w, r.h) / 2 - 1;
    constexpr double kPi = 3.14159265358979;
    Point prev{cx + rad * std::cos(-0.6), cy + rad * std::sin(-0.6)};
    for (int k = 1; k <= 10; ++k) {
        const double a = -0.6 - k * (2 * kPi - 1.4) / 10;
        const Point p{cx + rad * std::cos(a), cy + rad * std::sin(a)};
        list.line(prev, p, 2.2, colour);
        prev = p;
    }
    const Point tip{cx + rad * std::cos(-0.6), cy + rad * std::sin(-0.6)};
    list.triangle({tip.x - 5, tip.y - 4}, {tip.x + 4, tip.y - 5}, {tip.x + 1, tip.y + 4}, colour);
}

// The caption of the moment (or why there are none), centred over the
// picture with its foot at the given height, on a dark band, in at most
// two lines that fit the picture's width.
void addCaption(DrawList& list, const BarLayout& l, const std::string& text, double foot, bool isError, bool overBar)
{
    if (text.empty())
        return;
    // Over the bar the caption is a little smaller and keeps to one line, so
    // that bar and caption together stay within the picture's lowest
    // quarter; a caption too long for one line there takes two rather than
    // shrink out of reading.
    const double scale = std::max(1.0, l.picture.h / 315.0);
    const double size = std::round((overBar ? 13 : 15) * scale);
    const bool oneLine = overBar && double(text.size()) * size * 0.55 <= l.picture.w - 32;
    const double lineH = size * (oneLine ? 1.2 : 1.3), maxW = l.picture.w - 32;
    // Lines as the lesson gave them, each long one split in two at the word nearest its middle.
    auto estimate = [&](const std::string& s) { return double(s.size()) * size * 0.55; };
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t nl = text.find('\n', from);
        std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        if (!oneLine && estimate(line) > maxW) {
            std::size_t best = std::string::npos;
            for (std::size_t i = line.find(' '); i != std::string::npos; i = line.find(' ', i + 1))
                if (best == std::string::npos ||
                    std::abs(double(i) - double(line.size()) / 2) < std::abs(double(best) - double(line.size()) / 2))
                    best = i;
            if (best != std::string::npos) {
                lines.push_back(line.substr(0, best));
                line = line.substr(best + 1);
            }
        }
        lines.push_back(line);
        if (nl == std::string::npos)
            break;
        from = nl + 1;
    }
    if (oneLine && lines.size() > 1) {
        std::string joined;
        for (const auto& line : lines)
            joined += (joined.empty() ? "" : " ") + line;
        lines = {joined};
    }
    double widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, std::min(maxW, estimate(line)));
    const double h = lineH * double(lines.size()) + (oneLine ? 3 : 6);
    const double w = widest + 24;
    const Rect band{l.picture.x + (l.picture.w - w) / 2, foot - h, w, h};
    list.fill(band, 5, {0x14, 0x13, 0x26, 200});
    double y = band.y + (oneLine ? 1.5 : 3);
    for (const auto& line : lines) {
        list.text({line, {l.picture.x + 16, y, maxW, lineH}, int(size), !isError, isError ? kSaffron : kSkin,
            TextAlign::Centre, false, true});
        y += lineH;
    }
}

std::string hintText(PlayAlongService::Hint h)
{
    switch (h) {
    case PlayAlongService::Hint::TooQuiet:
        return "Too quiet: play nearer the microphone";
    case PlayAlongService::Hint::Clipped:
        return "Too loud: the microphone clips";
    case PlayAlongService::Hint::Noisy:
        return "Too noisy: the room drowns the drum";
    case PlayAlongService::Hint::None:
        break;
    }
    return "";
}

// One pass's summary in a line: the notes on time, the mean offset, the spread.
std::string summaryText(const PlayAlongService::Pass& p)
{
    char buf[160];
    const int mean = int(std::lround(p.meanOffsetMs));
    std::string lean =
        mean == 0 ? "on the beat" : std::to_string(std::abs(mean)) + (mean > 0 ? " ms late" : " ms early");
    if (p.missed == p.notes)
        lean = "nothing heard";
    std::snprintf(buf, sizeof buf, "%d of %d on time, %s, spread %d ms", p.onTime, p.notes, lean.c_str(),
        int(std::lround(p.spreadMs)));
    std::string text = buf;
    if (p.missed > 0)
        text += ", " + std::to_string(p.missed) + " missed";
    if (p.wrongStroke > 0)
        text += ", " + std::to_string(p.wrongStroke) + " other stroke" + (p.wrongStroke > 1 ? "s" : "");
    return text;
}

// Playing along, over the top of the picture (the captions and the bar keep its foot): the last pass judged, one
// mark per note on a line across its span (a dot left of the note's place when early, right when late; teal on
// time, gold off it, a coral ring for another stroke, a coral cross where a note was missed), under it the pass's
// summary; a hint instead when the microphone hears too little, clips or hears mostly noise; while it waits on
// the learner's answer or cannot be had, that, in a few words.
void addPlayAlong(DrawList& list, const VideoPlayers& players, const BarLayout& l, bool barShown, double top)
{
    const PlayAlongService* along = players.playAlong();
    if (!along || !l.hasPlayAlong)
        return;
    using State = PlayAlongService::State;
    const State state = along->state();
    if (state == State::Off)
        return;
    const Rect p = l.picture;
    const double scale = std::max(1.0, p.h / 315.0);
    const double size = std::round(13 * scale), lineH = std::round(18 * scale);
    auto band = [&](const Rect& r) { list.fill(r, 6, {0x14, 0x13, 0x26, 200}); };
    auto line = [&](const std::string& text, double y, Rgba colour) {
        const double w = std::min(p.w - 24, double(text.size()) * size * 0.62 + 28);
        band({p.x + (p.w - w) / 2, y, w, lineH + 4});
        list.text(
            label(text, {p.x + (p.w - w) / 2 + 6, y + 2, w - 12, lineH}, int(size), true, colour, TextAlign::Centre));
    };
    if (state == State::Unavailable) {
        if (barShown)
            line("Play along: " + along->unavailable(), top, kSaffron);
        return;
    }
    if (state == State::Waiting) {
        line("Play along: allow the microphone", top, kSkin);
        return;
    }
    const std::string now = hintText(along->hint());
    const auto& passes = along->passes();
    if (passes.empty()) {
        line(now.empty() ? "Play along: listening" : now, top, now.empty() ? kSkin : kSaffron);
        return;
    }
    const PlayAlongService::Pass& pass = passes.back();
    if (pass.heardWith != PlayAlongService::Hint::None) {
        line(hintText(pass.heardWith), top, kSaffron);
        return;
    }
    // The marks.
    const double rowH = std::round(26 * scale);
    const Rect row{p.x + 24, top, p.w - 48, rowH};
    band(row);
    const double x0 = row.x + 20, x1 = row.x + row.w - 20, cy = row.y + row.h / 2;
    const double span = std::max(1e-3, pass.endS - pass.startS);
    list.fill({x0, cy - 0.75, x1 - x0, 1.5}, 0.5, withAlpha(kSkin, 90));
    const double perMs = 0.4 * scale, most = 28 * scale, dot = 4 * scale;
    for (const auto& m : pass.marks) {
        const double x = x0 + std::clamp((m.expectedS - pass.startS) / span, 0.0, 1.0) * (x1 - x0);
        list.fill({x - 0.75, cy - 7 * scale, 1.5, 14 * scale}, 0.5, withAlpha(kSkin, 170));
        if (m.missed) {
            const double k = 3.5 * scale;
            list.line({x - k, cy - k}, {x + k, cy + k}, 2, kCoral);
            list.line({x - k, cy + k}, {x + k, cy - k}, 2, kCoral);
            continue;
        }
        const double dx = std::clamp(m.offsetMs * perMs, -most, most);
        const Rect d{x + dx - dot, cy - dot, 2 * dot, 2 * dot};
        if (!m.rightStroke)
            list.band(d, dot, 2, kCoral);
        else
            list.fill(d, dot, std::abs(m.offsetMs) <= 40.0 ? kTeal300 : kSaffron);
    }
    line(now.empty() ? summaryText(pass) : now, row.y + row.h + 4, now.empty() ? kSkin : kSaffron);
}

// The lesson's end: the replay button.
void addEnd(DrawList& list, const BarLayout& l, Rgba tint)
{
    const Rect r = l.replay.box;
    list.fill({r.x + 2, r.y + 3, r.w, r.h}, r.h / 2, {0, 0, 0, 90});
    outline(list, r, r.h / 2, 2, kSkin, withAlpha(tint, 240));
    replayArrow(list, {r.x + 14, r.y + (r.h - 22) / 2, 22, 22}, kSkin);
    list.text(label("Replay", {r.x + 42, r.y, r.w - 50, r.h}, 16, true, kSkin, TextAlign::Centre));
}

// The play-along button: a microphone, on a gold disc while it listens, ringed in gold while it waits on the
// learner's answer, struck through when it cannot be had.
void addMicrophone(DrawList& list, const Rect& b, PlayAlongService::State state)
{
    using State = PlayAlongService::State;
    const double cx = b.x + b.w / 2, cy = b.y + b.h / 2, k = std::min(b.w, b.h) / 30.0;
    const bool on = state == State::On;
    if (on)
        list.fill({cx - 13 * k, cy - 13 * k, 26 * k, 26 * k}, 13 * k, kSaffron);
    else if (state == State::Waiting)
        list.band({cx - 13 * k, cy - 13 * k, 26 * k, 26 * k}, 13 * k, 2, kSaffron);
    const Rgba ink = on ? kInk : (state == State::Unavailable ? withAlpha(kSkin, 150) : kSkin);
    list.fill({cx - 3.5 * k, cy - 9 * k, 7 * k, 12 * k}, 3.5 * k, ink);
    // The holder: a U under the head, a stem and a foot.
    constexpr double kPi = 3.14159265358979;
    Point prev{cx - 6.5 * k, cy - 2 * k};
    for (int i = 1; i <= 6; ++i) {
        const double a = kPi - i * kPi / 6;
        const Point p{cx + 6.5 * k * std::cos(a), cy - 2 * k + 6.5 * k * std::sin(a)};
        list.line(prev, p, 1.6, ink);
        prev = p;
    }
    list.line({cx, cy + 4.5 * k}, {cx, cy + 8 * k}, 1.6, ink);
    list.line({cx - 4 * k, cy + 8.5 * k}, {cx + 4 * k, cy + 8.5 * k}, 1.6, ink);
    if (state == State::Unavailable)
        list.line({cx - 8 * k, cy + 9 * k}, {cx + 8 * k, cy - 9 * k}, 2, kCoral);
}

void addBar(DrawList& list, const VideoPlayers& players, const BarLayout& l, Rgba tint)
{
    const ControlBar& bar = players.bar();
    const VideoStatus& s = players.backend().status();

    // Chrome: a soft shadow, a light outline and the tinted fill.
    list.fill({l.bar.x + 2, l.bar.y + 3, l.bar.w, l.bar.h}, 10, {0, 0, 0, 90});
    outline(list, l.bar, 10, 1.5, {255, 255, 255, 90}, withAlpha(tint, 225));

    // Times and the seek bar with its progress fill and handle.
    const double dur = s.durationS;
    const double pos = bar.shownPositionS();
    const double f = dur > 0 ? std::clamp(pos / dur, 0.0, 1.0) : 0.0;
    list.text(label(clockText(pos), l.elapsed, 12, true, kSkin, TextAlign::Left));
    list.text(label(clockText(dur), l.total, 12, true, kSkin, TextAlign::Right));
    list.fill(l.seekTrack, 3, kTrack);
    if (const auto loop = bar.loop())
        list.fill({l.seekX(loop->first, dur), l.seekTrack.y - 2, l.seekX(loop->second, dur) - l.seekX(loop->first, dur),
                      l.seekTrack.h + 4},
            2, withAlpha(kTeal300, 150));
    if (f > 0)
        list.fill({l.seekTrack.x, l.seekTrack.y, l.seekTrack.w * f, l.seekTrack.h}, 3, kSaffron);
    // The sections' marks: a notch at each section's start but the first.
    for (double start : bar.sections())
        if (start > 0.05 && dur > 0)
            list.fill({l.seekX(start, dur) - 1.5, l.seekTrack.y - 3, 3, l.seekTrack.h + 6}, 1, kSkin);
    Rect handle = l.seekHandle(f);
    if (bar.seeking())
        handle = inset(handle, -3);
    list.fill({handle.x + 1, handle.y + 2, handle.w, handle.h}, handle.w / 2, {0, 0, 0, 80});
    outline(list, handle, handle.w / 2, 2, kInk, kSkin);

    // The buffering bar: its track always, its fill only while waiting for the cache.
    list.fill(l.bufferTrack, 1.5, {0, 0, 0, 70});
    if (s.buffering)
        list.fill(
            {l.bufferTrack.x, l.bufferTrack.y, l.bufferTrack.w * std::clamp(s.cacheFill, 0.02, 1.0), l.bufferTrack.h},
            1.5, kTeal300);

    // Play or pause.
    const Rect pp = inset(l.playPause.box, 7);
    if (bar.atEnd()) {
        replayArrow(list, inset(l.playPause.box, 5), kSkin);
    } else if (bar.playing()) {
        list.fill({pp.x + 1, pp.y, 5.5, pp.h}, 1.5, kSkin);
        list.fill({pp.x + pp.w - 6.5, pp.y, 5.5, pp.h}, 1.5, kSkin);
    } else {
        list.triangle({pp.x + 2, pp.y}, {pp.x + 2, pp.y + pp.h}, {pp.x + pp.w + 1, pp.y + pp.h / 2}, kSkin);
    }
    // Stop.
    list.fill(inset(l.stop.box, 9), 2, kSkin);

    // Back and forward, framed together, a line between them.
    list.band(l.seekFrame, 7, 1.5, withAlpha(kSkin, 170));
    list.fill({(l.back.box.x + l.back.box.w + l.forward.box.x) / 2 - 0.75, l.seekFrame.y + 6, 1.5, l.seekFrame.h - 12},
        0.5, withAlpha(kSkin, 170));
    auto arrows = [&](const Rect& b, int dir) {
        const double cx = b.x + b.w / 2, cy = b.y + 11, w = 6, h = 6;
        for (int k = 0; k < 2; ++k) {
            const double tip = cx + dir * (k == 0 ? 0 : w);
            list.triangle({tip, cy}, {tip - dir * w, cy - h}, {tip - dir * w, cy + h}, kSkin);
        }
        list.text(label("10", {b.x, b.y + 18, b.w, 10}, 8, true, kSkin, TextAlign::Centre));
    };
    arrows(l.back.box, -1);
    arrows(l.forward.box, 1);

    // Speed (its rate as text, bright when slowed) and the section repeat (filled while on).
    if (l.hasSpeed) {
        const Rect sp = {l.speed.box.x - 2, l.speed.box.y + 7, l.speed.box.w + 4, l.speed.box.h - 14};
        const bool slowed = std::abs(s.speed - 1.0) > 1e-3;
        char rate[16];
        std::snprintf(rate, sizeof rate, "%gx", std::round(s.speed * 100) / 100);
        if (slowed)
            list.fill(sp, 3, kSaffron);
        else
            list.band(sp, 3, 1.5, withAlpha(kSkin, 200));
        list.text(label(rate, sp, 10, true, slowed ? kInk : kSkin, TextAlign::Centre));
    }
    if (l.hasLoop) {
        const Rect lp = {l.loop.box.x + 1, l.loop.box.y + 7, l.loop.box.w - 2, l.loop.box.h - 14};
        const bool on = bar.loop().has_value();
        if (on)
            list.fill(lp, 3, kSaffron);
        else
            list.band(lp, 3, 1.5, withAlpha(kSkin, 200));
        list.text(label("A-B", lp, 10, true, on ? kInk : kSkin, TextAlign::Centre));
    }

    // Mute: a speaker with waves, or crossed out.
    const Rect m = l.mute.box;
    const double mx = m.x + 7, my = m.y + m.h / 2;
    list.fill({mx, my - 3.5, 5, 7}, 1, kSkin);
    list.triangle({mx + 3, my - 3.5}, {mx + 10, my - 8}, {mx + 10, my + 8}, kSkin);
    list.triangle({mx + 3, my - 3.5}, {mx + 10, my + 8}, {mx + 3, my + 3.5}, kSkin);
    if (s.muted) {
        list.line({mx + 12.5, my - 4}, {mx + 18.5, my + 4}, 2, kCoral);
        list.line({mx + 12.5, my + 4}, {mx + 18.5, my - 4}, 2, kCoral);
    } else {
        list.fill({mx + 12.5, my - 3, 2, 6}, 1, kSkin);
        list.fill({mx + 16, my - 6, 2, 12}, 1, kSkin);
    }

    // Volume bar with its level and handle (greyed while muted).
    const double v = std::clamp(s.volume / 100.0, 0.0, 1.0);
    list.fill(l.volumeTrack, 3, kTrack);
    const Rgba level = s.muted ? kGreyed : kSkin;
    if (v > 0)
        list.fill({l.volumeTrack.x, l.volumeTrack.y, l.volumeTrack.w * v, l.volumeTrack.h}, 3, level);
    const Rect vh = l.volumeHandle(v);
    outline(list, vh, vh.w / 2, 2, kInk, level);

    // Captions: filled when on, outlined when off.
    const Rect cc = {l.captions.box.x + 3, l.captions.box.y + 7, l.captions.box.w - 6, l.captions.box.h - 14};
    if (s.captionsVisible) {
        list.fill(cc, 3, kSkin);
        list.text(label("CC", cc, 10, true, withAlpha(tint, 255), TextAlign::Centre));
    } else {
        list.band(cc, 3, 1.5, withAlpha(kSkin, 200));
        list.text(label("CC", cc, 10, true, withAlpha(kSkin, 200), TextAlign::Centre));
    }

    // Play along.
    if (l.hasPlayAlong)
        addMicrophone(list, l.playAlong.box,
            players.playAlong() ? players.playAlong()->state() : PlayAlongService::State::Unavailable);

    // Full screen: corners pointing out, or in to return.
    const Rect fs = inset(l.fullScreen.box, 8);
    const double k = 5;
    const bool in = bar.fullScreen();
    const double corners[4][2] = {{fs.x, fs.y}, {fs.x + fs.w, fs.y}, {fs.x, fs.y + fs.h}, {fs.x + fs.w, fs.y + fs.h}};
    for (const auto& c : corners) {
        const double sx = c[0] < fs.x + fs.w / 2 ? 1 : -1, sy = c[1] < fs.y + fs.h / 2 ? 1 : -1;
        // The corner's elbow sits on the box (outward look) or k inside it (inward look).
        const double ex = in ? c[0] + sx * k : c[0], ey = in ? c[1] + sy * k : c[1];
        const double ax = in ? -sx : sx, ay = in ? -sy : sy;
        list.line({ex, ey}, {ex + ax * k, ey}, 2, kSkin);
        list.line({ex, ey}, {ex, ey + ay * k}, 2, kSkin);
    }
}

}  // namespace

void PlayerLook::add(DrawList& list, const VideoPlayers& players)
{
    const PlayerSettings* p = players.current();
    if (!p)
        return;
    const BarLayout l = players.bar().layout();
    const VideoStatus& s = players.backend().status();
    if (players.bar().fullScreen())
        list.fill({0, 0, kStageWidth, kStageHeight}, 0, kBlack);
    else
        list.fill({l.area.x + 3, l.area.y + 5, l.area.w, l.area.h}, 6, {0, 0, 0, 80});
    list.fill(l.picture, 0, kBlack);
    const std::string error = players.errorMessage();
    if (!error.empty()) {
        addMessage(list, l, error);
        return;
    }
    list.video(l.picture);
    if (!s.loaded)
        list.text(label("Loading the lesson...", l.picture, 16, false, kSkin, TextAlign::Centre));
    const ControlBar& bar = players.bar();
    const bool shown = bar.shown();
    // Captions stand in the band at the picture's foot, or just above the bar while it shows.
    const double foot = l.captionFoot(shown);
    if (!players.captionsError().empty() && s.captionsVisible)
        addCaption(list, l, players.captionsError(), foot, true, shown);
    else
        addCaption(list, l, players.captionNow(), foot, false, shown);
    if (bar.hintShown()) {
        const Rect hint{l.picture.x + l.picture.w / 2 - 80, l.picture.y + 12, 160, 26};
        list.fill(hint, 13, {0x14, 0x13, 0x26, 190});
        list.text(label("Tap for controls", hint, 13, true, kSkin, TextAlign::Centre));
    }
    addPlayAlong(list, players, l, shown, l.picture.y + (bar.hintShown() ? 44 : 10));
    if (s.loaded && bar.atEnd())
        addEnd(list, l, rgb(p->barColour));
    if (shown)
        addBar(list, players, l, rgb(p->barColour));
}
