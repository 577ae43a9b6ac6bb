/*
 * Maps stage units to output pixels by scaling, then adding the offset: x = 10 at scale 2 with
 * offsetX 100 lands on 120. Widths and heights are only scaled.
 */
#include "backends/sdl/viewport.h"

SDL_FRect Viewport::toPixels(const Rect& r) const
{
    return {float(offsetX + r.x * scale), float(offsetY + r.y * scale), float(r.w * scale), float(r.h * scale)};
}

SDL_FPoint Viewport::toPixels(double x, double y) const
{
    return {float(offsetX + x * scale), float(offsetY + y * scale)};
}
