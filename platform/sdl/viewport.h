#pragma once

#include <SDL.h>

#include "platform/stage.h"

// Where the 800 x 480 stage lies in an output of some pixel size: the
// largest centred fit (letterboxed), at a pixel scale of its own so that
// pictures and text are drawn at the device's resolution, not upscaled.
struct Viewport {
    double scale = 1.0;
    double offsetX = 0.0, offsetY = 0.0;

    // The viewport for an output of w x h pixels.
    static Viewport fit(int w, int h);
    // A stage rectangle in output pixels.
    SDL_FRect toPixels(const Rect& r) const;
    // A stage point in output pixels.
    SDL_FPoint toPixels(double x, double y) const;
    // An output pixel position in stage units.
    void toStage(double px, double py, double& sx, double& sy) const;
};
