/*
 * Paints the current video player in layers: a backdrop, then the picture or an error message,
 * then the control bar while it is shown. draw chooses the layers and passes one layout to the
 * methods that paint them. Boxes and text go through the stage renderer in stage units, while
 * triangles, strokes and lines go straight to SDL and apply the viewport themselves. The picture's
 * texture is kept between draws and remade when the frame size changes.
 */
#include "platform/sdl/video_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include "platform/sdl/palette.h"

namespace {

constexpr SDL_Color kTrack{0, 0, 0, 120};

// Each cast keeps the low eight bits: 0x24223F gives 0x24, 0x22 and 0x3F, and bits above the
// lowest 24 are dropped.
SDL_Color rgb(std::uint32_t v, Uint8 a) { return {Uint8(v >> 16), Uint8(v >> 8), Uint8(v), a}; }

SDL_Color withAlpha(SDL_Color c, Uint8 a) { return {c.r, c.g, c.b, a}; }

std::string clockText(double s)
{
    // A quarter second is added before truncating, so 59.8 shows as 1:00 but 59.7 as 0:59.
    // Negative times show as 0:00, and minutes run on past the hour: 3725 gives 62:05.
    const int t = std::max(0, int(s + 0.25));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", t / 60, t % 60);
    return buf;
}

// A negative d grows the rectangle. A positive d should be at most half the shorter side, or the
// size turns negative.
Rect inset(const Rect& r, double d) { return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d}; }

}  // namespace

VideoOverlay::VideoOverlay(StageRenderer& stage, const VideoPlayers& players) : stage_(stage), players_(players) {}

VideoOverlay::~VideoOverlay()
{
    // The overlay owns the texture, so it must be destroyed while the renderer that made it still
    // exists.
    if (texture_)
        SDL_DestroyTexture(texture_);
}

// ---- [SECTION] Primitives -------------------------------------------------

void VideoOverlay::triangle(SDL_Renderer* r, const Viewport& vp, double x0, double y0, double x1, double y1, double x2, double y2, SDL_Color c)
{
    auto at = [&](double x, double y) { return SDL_FPoint{float(vp.offsetX + x * vp.scale), float(vp.offsetY + y * vp.scale)}; };
    const SDL_Vertex v[3] = {{at(x0, y0), c, {0, 0}}, {at(x1, y1), c, {0, 0}}, {at(x2, y2), c, {0, 0}}};
    // With no texture the triangle takes the plain vertex colour, and the {0, 0} texture
    // coordinates go unused.
    SDL_RenderGeometry(r, nullptr, v, 3, nullptr, 0);
}

void VideoOverlay::outline(const Rect& box, double radius, double thickness, SDL_Color c, SDL_Color inside)
{
    // The whole box is filled with c before the inside is put on top, so a translucent inside lies
    // over c. Use stroke where the middle must stay untouched.
    stage_.fillRoundedRect(box, radius, c);
    // Taking the thickness off the radius keeps both corners on the same centre: radius 10 and
    // thickness 1.5 give 8.5, so the rim stays even around the bend.
    stage_.fillRoundedRect(inset(box, thickness), std::max(0.0, radius - thickness), inside);
}

void VideoOverlay::stroke(SDL_Renderer* r, const Viewport& vp, const Rect& box, double radius, double thickness, SDL_Color c)
{
    // The band between the rounded box and the same box inset by the thickness.
    auto path = [&](const Rect& b, double rad) {
        std::vector<SDL_FPoint> pts;
        // Corner centres run top right, top left, bottom left, bottom right, matching the quarter
        // circle that starts at q * 90 degrees.
        const double cx[4] = {b.x + b.w - rad, b.x + rad, b.x + rad, b.x + b.w - rad};
        const double cy[4] = {b.y + rad, b.y + rad, b.y + b.h - rad, b.y + b.h - rad};
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i <= 6; ++i) {
                // Seven points per corner in steps of 15 degrees, 28 in all. The sine is
                // subtracted below because y grows downward: q = 1, i = 6 is 180 degrees, the left
                // end of the top left corner.
                const double a = (q * 90.0 + 15.0 * i) * M_PI / 180.0;
                pts.push_back({float(vp.offsetX + (cx[q] + rad * std::cos(a)) * vp.scale), float(vp.offsetY + (cy[q] - rad * std::sin(a)) * vp.scale)});
            }
        return pts;
    };
    // Keeps the corners from overlapping: a box 10 units high gets a radius of at most 5.
    radius = std::min({radius, box.w / 2, box.h / 2});
    // Both paths have 28 points in the same order, so equal indices face each other across the
    // band. With an inner radius of 0, seven points fall on one corner and the pairing still
    // holds.
    const auto outer = path(box, radius), inner = path(inset(box, thickness), std::max(0.0, radius - thickness));
    std::vector<SDL_Vertex> v;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        // The modulo joins the last point to the first and closes the ring.
        const std::size_t j = (i + 1) % outer.size();
        // Two triangles fill each piece of the band, which makes 28 * 6 = 168 vertices.
        for (const SDL_FPoint& p : {outer[i], outer[j], inner[j], outer[i], inner[j], inner[i]})
            v.push_back({p, c, {0, 0}});
    }
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), nullptr, 0);
}

// A thick straight line as two triangles.
static void thickLine(SDL_Renderer* r, const Viewport& vp, double x0, double y0, double x1, double y1, double width, SDL_Color c)
{
    // The floor on the length avoids dividing by zero. Equal end points then give a zero normal
    // and an empty shape.
    const double dx = x1 - x0, dy = y1 - y0, len = std::max(1e-6, std::hypot(dx, dy));
    // The normal is half the width long: from (0, 0) to (10, 0) with width 2 it is (0, 1), so the
    // edges lie at y = 1 and y = -1.
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    auto at = [&](double x, double y) { return SDL_FPoint{float(vp.offsetX + x * vp.scale), float(vp.offsetY + y * vp.scale)}; };
    const SDL_Vertex v[6] = {{at(x0 + nx, y0 + ny), c, {0, 0}}, {at(x1 + nx, y1 + ny), c, {0, 0}}, {at(x1 - nx, y1 - ny), c, {0, 0}},
                             {at(x0 + nx, y0 + ny), c, {0, 0}}, {at(x1 - nx, y1 - ny), c, {0, 0}}, {at(x0 - nx, y0 - ny), c, {0, 0}}};
    SDL_RenderGeometry(r, nullptr, v, 6, nullptr, 0);
}

// ---- [SECTION] Picture ----------------------------------------------------

void VideoOverlay::drawPicture(SDL_Renderer* r, const Viewport& vp, const BarLayout& l)
{
    const SDL_FRect dst = vp.toPixels(l.picture);
    // The frame is requested at its size in output pixels, but the texture below follows the size
    // the frame reports.
    const VideoFrame f = players_.backend().frame(int(std::lround(dst.w)), int(std::lround(dst.h)));
    // Without pixels the black box that draw put down stays visible.
    if (!f.pixels)
        return;
    // When the frame is not fresh, the texture still holds the picture, and the copy at the end is
    // enough.
    bool upload = f.fresh;
    if (!texture_ || texW_ != f.width || texH_ != f.height) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
        // texture_ is null after a failure, so the next draw tries to create it again.
        if (!texture_)
            return;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        texW_ = f.width;
        texH_ = f.height;
        // A new texture has no contents yet, so it needs the pixels even if the frame is not
        // fresh.
        upload = true;
    }
    if (upload)
        SDL_UpdateTexture(texture_, nullptr, f.pixels, int(f.stride));
    SDL_RenderCopyF(r, texture_, nullptr, &dst);
}

void VideoOverlay::drawMessage(const BarLayout& l, const std::string& text)
{
    const Rect p = l.picture;
    stage_.fillRoundedRect(inset(p, 0), 0, {0x24, 0x22, 0x3F, 255});
    // The sign is at most 48 units and shrinks with low pictures: a height of 160 gives 40.
    const double side = std::min(48.0, p.h / 4);
    const Rect sign{p.x + (p.w - side) / 2, p.y + p.h * 0.22, side, side};
    stage_.fillRoundedRect(sign, side / 2, {0xE8, 0x68, 0x4A, 255});
    stage_.drawText("!", sign, int(side * 0.6), true, kSkin, 1, false);
    // The text starts 14 below the sign and ends 10 above the picture's bottom: at height 200 the
    // sign spans 44 to 92 and the text box 106 to 190.
    stage_.drawText(text, {p.x + 24, sign.y + side + 14, p.w - 48, p.h - (sign.y + side + 14 - p.y) - 10}, 16, false, kSkin, 1, true);
}

// ---- [SECTION] Control bar ------------------------------------------------

void VideoOverlay::drawBar(SDL_Renderer* r, const Viewport& vp, const BarLayout& l, SDL_Color tint)
{
    const ControlBar& bar = players_.bar();
    const VideoStatus& s = players_.backend().status();

    // Chrome: a soft shadow, a light outline and the tinted fill.
    stage_.fillRoundedRect({l.bar.x + 2, l.bar.y + 3, l.bar.w, l.bar.h}, 10, {0, 0, 0, 90});
    outline(l.bar, 10, 1.5, {255, 255, 255, 90}, withAlpha(tint, 225));

    // Times and the seek bar with its progress fill and handle.
    const double dur = s.durationS;
    const double pos = bar.shownPositionS();
    // A duration of 0 puts the handle at the start instead of dividing by zero, and a position
    // past the end stops at 1. Position 30 of 120 gives 0.25.
    const double f = dur > 0 ? std::clamp(pos / dur, 0.0, 1.0) : 0.0;
    stage_.drawText(clockText(pos), l.elapsed, 12, true, kSkin, 0, false);
    stage_.drawText(clockText(dur), l.total, 12, true, kSkin, 2, false);
    stage_.fillRoundedRect(l.seekTrack, 3, kTrack);
    if (f > 0)
        stage_.fillRoundedRect({l.seekTrack.x, l.seekTrack.y, l.seekTrack.w * f, l.seekTrack.h}, 3, kSaffron);
    Rect handle = l.seekHandle(f);
    // Grows the handle by 3 on each side while it is dragged. The radii below are taken from the
    // new width, so it stays round.
    if (bar.seeking())
        handle = inset(handle, -3);
    stage_.fillRoundedRect({handle.x + 1, handle.y + 2, handle.w, handle.h}, handle.w / 2, {0, 0, 0, 80});
    outline(handle, handle.w / 2, 2, kInk, kSkin);

    // The buffering bar: its track always, its fill only while waiting for the cache.
    stage_.fillRoundedRect(l.bufferTrack, 1.5, {0, 0, 0, 70});
    // The fill never drops below 2 percent, so an empty cache still shows a sliver.
    if (s.buffering)
        stage_.fillRoundedRect({l.bufferTrack.x, l.bufferTrack.y, l.bufferTrack.w * std::clamp(s.cacheFill, 0.02, 1.0), l.bufferTrack.h}, 1.5, kTeal300);

    // Play or pause.
    const Rect pp = inset(l.playPause, 7);
    if (bar.playing()) {
        stage_.fillRoundedRect({pp.x + 1, pp.y, 5.5, pp.h}, 1.5, kSkin);
        stage_.fillRoundedRect({pp.x + pp.w - 6.5, pp.y, 5.5, pp.h}, 1.5, kSkin);
    } else {
        triangle(r, vp, pp.x + 2, pp.y, pp.x + 2, pp.y + pp.h, pp.x + pp.w + 1, pp.y + pp.h / 2, kSkin);
    }
    // Stop.
    stage_.fillRoundedRect(inset(l.stop, 9), 2, kSkin);

    // Back and forward, framed together, a line between them.
    stroke(r, vp, l.seekFrame, 7, 1.5, withAlpha(kSkin, 170));
    // The line is 1.5 wide and starts 0.75 left of the back button's right edge, which centres it
    // on that edge.
    stage_.fillRoundedRect({l.back.x + l.back.w - 0.75, l.seekFrame.y + 6, 1.5, l.seekFrame.h - 12}, 0.5, withAlpha(kSkin, 170));
    auto arrows = [&](const Rect& b, int dir) {
        const double cx = b.x + b.w / 2, cy = b.y + 11, w = 6, h = 6;
        for (int k = 0; k < 2; ++k) {
            // The second triangle's base lies at the first one's tip: with dir 1 the tips are at
            // cx and cx + 6 and the bases at cx - 6 and cx. A dir of -1 mirrors both.
            const double tip = cx + dir * (k == 0 ? 0 : w);
            triangle(r, vp, tip, cy, tip - dir * w, cy - h, tip - dir * w, cy + h, kSkin);
        }
        stage_.drawText("10", {b.x, b.y + 18, b.w, 10}, 8, true, kSkin, 1, false);
    };
    arrows(l.back, -1);
    arrows(l.forward, 1);

    // Mute: a speaker with waves, or crossed out.
    const Rect m = l.mute;
    const double mx = m.x + 7, my = m.y + m.h / 2;
    stage_.fillRoundedRect({mx, my - 3.5, 5, 7}, 1, kSkin);
    // The cone is a four-sided shape split along a diagonal into two triangles. It starts 2 units
    // inside the speaker's body, so no gap shows between them.
    triangle(r, vp, mx + 3, my - 3.5, mx + 10, my - 8, mx + 10, my + 8, kSkin);
    triangle(r, vp, mx + 3, my - 3.5, mx + 10, my + 8, mx + 3, my + 3.5, kSkin);
    if (s.muted) {
        thickLine(r, vp, mx + 12.5, my - 4, mx + 18.5, my + 4, 2, {0xE8, 0x68, 0x4A, 255});
        thickLine(r, vp, mx + 12.5, my + 4, mx + 18.5, my - 4, 2, {0xE8, 0x68, 0x4A, 255});
    } else {
        stage_.fillRoundedRect({mx + 12.5, my - 3, 2, 6}, 1, kSkin);
        stage_.fillRoundedRect({mx + 16, my - 6, 2, 12}, 1, kSkin);
    }

    // Volume bar with its level and handle (greyed while muted).
    const double v = std::clamp(s.volume / 100.0, 0.0, 1.0);
    stage_.fillRoundedRect(l.volumeTrack, 3, kTrack);
    // Muting changes only the colour. The bar keeps its level, so the set volume can still be
    // read.
    const SDL_Color level = s.muted ? SDL_Color{0xA0, 0x9C, 0x94, 255} : kSkin;
    if (v > 0)
        stage_.fillRoundedRect({l.volumeTrack.x, l.volumeTrack.y, l.volumeTrack.w * v, l.volumeTrack.h}, 3, level);
    const Rect vh = l.volumeHandle(v);
    outline(vh, vh.w / 2, 2, kInk, level);

    // Captions: filled when on, outlined when off.
    const Rect cc = {l.captions.x + 3, l.captions.y + 7, l.captions.w - 6, l.captions.h - 14};
    // When on, the letters take the bar's tint at full opacity, so they look cut out of the filled
    // box.
    if (s.captionsVisible) {
        stage_.fillRoundedRect(cc, 3, kSkin);
        stage_.drawText("CC", cc, 10, true, withAlpha(tint, 255), 1, false);
    } else {
        stroke(r, vp, cc, 3, 1.5, withAlpha(kSkin, 200));
        stage_.drawText("CC", cc, 10, true, withAlpha(kSkin, 200), 1, false);
    }

    // Full screen: corners pointing out, or in to return.
    const Rect fs = inset(l.fullScreen, 8);
    const double k = 5;
    const bool in = bar.fullScreen();
    const double corners[4][2] = {{fs.x, fs.y}, {fs.x + fs.w, fs.y}, {fs.x, fs.y + fs.h}, {fs.x + fs.w, fs.y + fs.h}};
    for (const auto& c : corners) {
        // sx and sy point from the corner towards the middle of the box.
        const double sx = c[0] < fs.x + fs.w / 2 ? 1 : -1, sy = c[1] < fs.y + fs.h / 2 ? 1 : -1;
        // The corner's elbow sits on the box (outward look) or k inside it (inward look).
        const double ex = in ? c[0] + sx * k : c[0], ey = in ? c[1] + sy * k : c[1];
        // The arms run inward from an outer elbow, or outward from an inner one. For a corner at
        // (0, 0), the outward look has its elbow there and arms to (5, 0) and (0, 5); the inward
        // look has its elbow at (5, 5) and arms to (0, 5) and (5, 0).
        const double ax = in ? -sx : sx, ay = in ? -sy : sy;
        thickLine(r, vp, ex, ey, ex + ax * k, ey, 2, kSkin);
        thickLine(r, vp, ex, ey, ex, ey + ay * k, 2, kSkin);
    }
}

void VideoOverlay::draw(SDL_Renderer* r, const Viewport& vp)
{
    const PlayerSettings* p = players_.current();
    if (!p)
        return;
    const BarLayout l = players_.bar().layout();
    const VideoStatus& s = players_.backend().status();
    // Full screen blacks out the whole stage around the picture; otherwise the player only casts a
    // shadow, shifted 3 right and 5 down.
    if (players_.bar().fullScreen())
        stage_.fillRoundedRect({0, 0, kStageWidth, kStageHeight}, 0, {0, 0, 0, 255});
    else
        stage_.fillRoundedRect({l.area.x + 3, l.area.y + 5, l.area.w, l.area.h}, 6, {0, 0, 0, 80});
    stage_.fillRoundedRect(l.picture, 0, {0, 0, 0, 255});
    const std::string error = players_.errorMessage();
    // An error replaces both the picture and the bar, hence the early return.
    if (!error.empty()) {
        drawMessage(l, error);
        return;
    }
    drawPicture(r, vp, l);
    // Drawn after the picture, so the text lies over any frame the backend already supplies.
    if (!s.loaded)
        stage_.drawText("Loading the lesson...", l.picture, 16, false, kSkin, 1, false);
    // The bar comes last because it may lie over the picture. Only the tint's colour comes from
    // the settings; drawBar sets its own opacity.
    if (players_.bar().shown())
        drawBar(r, vp, l, rgb(p->barColour, 255));
}
