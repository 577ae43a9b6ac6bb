#include "video/bar_layout.h"

#include <algorithm>

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A rectangle widened on every side.
Rect grown(const Rect& r, double dx, double dy) { return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy}; }

}  // namespace

BarLayout BarLayout::of(const Rect& area, bool fullScreen)
{
    BarLayout l;
    l.area = area;
    double pw = area.w, ph = area.w * 9.0 / 16.0;
    if (ph > area.h) {
        ph = area.h;
        pw = area.h * 16.0 / 9.0;
    }
    l.picture = {area.x + (area.w - pw) / 2, area.y + (area.h - ph) / 2, pw, ph};

    // The bar: a seek row over a row of icons. Each control's touch box is
    // centred on its icon, one touch box high; the seek row's touch band is
    // as high again and ends where the buttons' begin, so it reaches above
    // the bar, over the picture.
    const double inset = std::min(fullScreen ? 4.0 : 5.0, std::max(0.0, (l.picture.h - 60) / 2));
    const double barW = l.picture.w - 2 * inset;
    const double margin = 4;
    double t = fullScreen ? kTouchFull : kTouch;
    // Cells of the button row: play, stop, back, forward, [speed, loop], mute, [play along], captions, full screen,
    // and the volume.
    const double fixedCells = 7;
    const double room = barW - 2 * margin;
    l.hasSpeed = room >= (fixedCells + 2) * t + t;
    l.hasLoop = l.hasSpeed;
    l.hasPlayAlong = l.hasSpeed && room >= (fixedCells + 3) * t + t;
    const double cells = fixedCells + (l.hasSpeed ? 2 : 0) + (l.hasPlayAlong ? 1 : 0);
    if (room < (cells + 1) * t)
        t = room / (cells + 1);  // a narrow player: the cells shrink together
    l.touchSize = t;
    const double icon = std::min(t, fullScreen ? 36.0 : kIcon);
    const double seekRow = fullScreen ? 28 : kSeekRow;
    const double barH = std::min(seekRow + icon + (fullScreen ? 8 : 4), l.picture.h);
    l.bar = {l.picture.x + inset, l.picture.y + l.picture.h - barH - inset, barW, barH};

    const double x0 = l.bar.x + margin, xe = l.bar.x + l.bar.w - margin;
    const double iconY = l.bar.y + seekRow;
    const double rowY = iconY + icon / 2 - t / 2;  // the touch boxes' top
    const double trackY = std::min(l.bar.y + seekRow / 2, rowY - 1) - 3;
    l.elapsed = {x0 + 2, trackY - 4, 40, 14};
    l.total = {xe - 42, trackY - 4, 40, 14};
    l.seekTrack = {x0 + 46, trackY, (xe - 46) - (x0 + 46), 6};
    l.bufferTrack = {l.seekTrack.x, trackY + 8, l.seekTrack.w, 3};
    l.seekHit = {l.seekTrack.x - 12, rowY - t, l.seekTrack.w + 24, t};

    auto cell = [&](double x) {
        const Rect touch{x, rowY, t, t};
        return Spot{{x + (t - icon) / 2, iconY, icon, icon}, touch};
    };
    double x = x0;
    for (Spot* s : {&l.playPause, &l.stop, &l.back, &l.forward}) {
        *s = cell(x);
        x += t;
    }
    l.seekFrame = {l.back.box.x - 2, iconY, l.forward.box.x + l.forward.box.w + 2 - (l.back.box.x - 2), icon};
    if (l.hasSpeed) {
        l.speed = cell(x);
        l.loop = cell(x + t);
        x += 2 * t;
    }
    l.fullScreen = cell(xe - t);
    l.captions = cell(xe - 2 * t);
    const double rightCells = l.hasPlayAlong ? 3 : 2;
    if (l.hasPlayAlong)
        l.playAlong = cell(xe - 3 * t);
    l.mute = cell(x);
    l.volumeHit = {x + t, rowY, std::max(0.0, (xe - rightCells * t) - (x + t)), t};
    l.volumeTrack = {l.volumeHit.x + 8, iconY + icon / 2 - 3, std::max(0.0, l.volumeHit.w - 16), 6};

    // The end of the lesson: one wide button over the picture's middle, above the bar.
    const double bw = std::min(180.0, l.picture.w - 2 * 16), bh = std::max(t, 48.0);
    const double by = l.picture.y + (l.bar.y - l.picture.y - bh) / 2;
    const double cx = l.picture.x + l.picture.w / 2;
    l.replay = {{cx - bw / 2, by, bw, bh}, {cx - bw / 2, by, bw, bh}};
    return l;
}

BarControl BarLayout::hit(double x, double y, bool barShown, bool atEnd) const
{
    if (!area.contains(x, y))
        return BarControl::None;
    if (atEnd && replay.touch.contains(x, y))
        return BarControl::Replay;
    if (!barShown)
        return BarControl::Picture;
    std::vector<std::pair<const Rect*, BarControl>> controls = {
        {&playPause.touch, BarControl::PlayPause},
        {&stop.touch, BarControl::Stop},
        {&back.touch, BarControl::Back},
        {&forward.touch, BarControl::Forward},
        {&mute.touch, BarControl::Mute},
        {&volumeHit, BarControl::Volume},
        {&captions.touch, BarControl::Captions},
        {&fullScreen.touch, BarControl::FullScreen},
        {&seekHit, BarControl::Seek},
    };
    if (hasSpeed)
        controls.push_back({&speed.touch, BarControl::Speed});
    if (hasLoop)
        controls.push_back({&loop.touch, BarControl::Loop});
    if (hasPlayAlong)
        controls.push_back({&playAlong.touch, BarControl::PlayAlong});
    for (const auto& [r, c] : controls)
        if (r->contains(x, y))
            return c;
    if (grown(bar, 0, 6).contains(x, y))
        return BarControl::Bar;
    return BarControl::Picture;
}

double BarLayout::seekFraction(double x) const { return clamp01((x - seekTrack.x) / seekTrack.w); }

double BarLayout::volumeFraction(double x) const
{
    return volumeTrack.w > 0 ? clamp01((x - volumeTrack.x) / volumeTrack.w) : 0.0;
}

Rect BarLayout::seekHandle(double f) const
{
    const double cx = seekTrack.x + clamp01(f) * seekTrack.w;
    return {cx - 7, seekTrack.y + seekTrack.h / 2 - 7, 14, 14};
}

Rect BarLayout::volumeHandle(double f) const
{
    const double cx = volumeTrack.x + clamp01(f) * volumeTrack.w;
    return {cx - 7, volumeTrack.y + volumeTrack.h / 2 - 7, 14, 14};
}

double BarLayout::seekX(double timeS, double durationS) const
{
    return seekTrack.x + (durationS > 0 ? clamp01(timeS / durationS) : 0.0) * seekTrack.w;
}

double BarLayout::captionFoot(bool barShown) const
{
    // Just above the bar when it shows; near the foot of the picture when it hides.
    return barShown ? bar.y : picture.y + picture.h - picture.h * 0.05;
}
