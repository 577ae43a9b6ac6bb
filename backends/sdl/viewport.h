#pragma once

#include <SDL.h>

#include "services/stage.h"
#include "services/stage_fit.h"

// The stage's fit in SDL's output, with SDL's rectangle and point types
// for the painter.
struct Viewport : StageFit {
    // The viewport for an output of w x h pixels.
    static Viewport fit(int w, int h) { return Viewport{StageFit::fit(w, h)}; }
    // A stage rectangle in output pixels.
    SDL_FRect toPixels(const Rect& r) const;
    // A stage point in output pixels.
    SDL_FPoint toPixels(double x, double y) const;
};
