/*
 * Converts between stage units and output pixels with one scale and two offsets; toStage() inverts
 * toPixels().
 */
#include "platform/sdl/viewport.h"

#include <algorithm>

Viewport Viewport::fit(int w, int h)
{
    Viewport v;
    // The smaller ratio fits both axes: 1600 x 1200 gives min(2, 2.5) = 2, with offsets 0 and 120.
    // The floor keeps toStage() from dividing by zero.
    v.scale = std::max(1e-3, std::min(double(w) / kStageWidth, double(h) / kStageHeight));
    v.offsetX = (w - kStageWidth * v.scale) / 2.0;
    v.offsetY = (h - kStageHeight * v.scale) / 2.0;
    return v;
}

SDL_FRect Viewport::toPixels(const Rect& r) const
{
    return {float(offsetX + r.x * scale), float(offsetY + r.y * scale), float(r.w * scale), float(r.h * scale)};
}

SDL_FPoint Viewport::toPixels(double x, double y) const { return {float(offsetX + x * scale), float(offsetY + y * scale)}; }

void Viewport::toStage(double px, double py, double& sx, double& sy) const
{
    sx = (px - offsetX) / scale;
    sy = (py - offsetY) / scale;
}
