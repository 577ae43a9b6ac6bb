#include "video/bar_layout.h"

#include <algorithm>

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A rectangle widened on every side.
Rect grown(const Rect& r, double dx, double dy) { return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy}; }

}  // namespace

BarLayout BarLayout::of(const Rect& area)
{
    BarLayout l;
    l.area = area;
    double pw = area.w, ph = area.w * 9.0 / 16.0;
    if (ph > area.h) {
        ph = area.h;
        pw = area.h * 16.0 / 9.0;
    }
    l.picture = {area.x + (area.w - pw) / 2, area.y + (area.h - ph) / 2, pw, ph};
    const double inset = std::min(6.0, std::max(0.0, (l.picture.h - kBarHeight) / 2));
    l.bar = {l.picture.x + inset, l.picture.y + l.picture.h - kBarHeight - inset, l.picture.w - 2 * inset, kBarHeight};

    const double x0 = l.bar.x + 8, xe = l.bar.x + l.bar.w - 8;
    const double seekY = l.bar.y + 4;
    l.elapsed = {x0, seekY, 38, 18};
    l.total = {xe - 38, seekY, 38, 18};
    l.seekTrack = {x0 + 42, seekY + 6, (xe - 42) - (x0 + 42), 6};
    l.seekHit = {l.seekTrack.x - 8, l.bar.y - 6, l.seekTrack.w + 16, 30};
    l.bufferTrack = {l.seekTrack.x, seekY + 15, l.seekTrack.w, 3};

    const double by = l.bar.y + 24;
    l.playPause = {x0, by, kButton, kButton};
    l.stop = {x0 + kButton + 4, by, kButton, kButton};
    l.seekFrame = {l.stop.x + kButton + 8, by, 2 * kButton + 2, kButton};
    l.back = {l.seekFrame.x + 1, by, kButton, kButton};
    l.forward = {l.back.x + kButton, by, kButton, kButton};

    l.fullScreen = {xe - kButton, by, kButton, kButton};
    l.captions = {l.fullScreen.x - 4 - kButton, by, kButton, kButton};
    const double room = (l.captions.x - 8) - (l.seekFrame.x + l.seekFrame.w + 8) - kButton - 4;
    const double volW = std::clamp(room, 40.0, 90.0);
    l.volumeTrack = {l.captions.x - 8 - volW, by + 12, volW, 6};
    l.volumeHit = {l.volumeTrack.x - 4, by, volW + 8, kButton};
    l.mute = {l.volumeTrack.x - 4 - kButton, by, kButton, kButton};
    return l;
}

BarControl BarLayout::hit(double x, double y, bool barShown) const
{
    if (!area.contains(x, y))
        return BarControl::None;
    if (!barShown)
        return BarControl::Picture;
    const std::pair<const Rect*, BarControl> controls[] = {
        {&playPause, BarControl::PlayPause},
        {&stop, BarControl::Stop},
        {&back, BarControl::Back},
        {&forward, BarControl::Forward},
        {&mute, BarControl::Mute},
        {&volumeHit, BarControl::Volume},
        {&captions, BarControl::Captions},
        {&fullScreen, BarControl::FullScreen},
        {&seekHit, BarControl::Seek},
    };
    for (const auto& [r, c] : controls)
        if (r->contains(x, y))
            return c;
    if (grown(bar, 0, 6).contains(x, y))
        return BarControl::Bar;
    return BarControl::Picture;
}

double BarLayout::seekFraction(double x) const { return clamp01((x - seekTrack.x) / seekTrack.w); }

double BarLayout::volumeFraction(double x) const { return clamp01((x - volumeTrack.x) / volumeTrack.w); }

Rect BarLayout::seekHandle(double f) const
{
    const double cx = seekTrack.x + clamp01(f) * seekTrack.w;
    return {cx - 7, seekTrack.y + seekTrack.h / 2 - 7, 14, 14};
}

Rect BarLayout::volumeHandle(double f) const
{
    const double cx = volumeTrack.x + clamp01(f) * volumeTrack.w;
    return {cx - 6, volumeTrack.y + volumeTrack.h / 2 - 6, 12, 12};
}
