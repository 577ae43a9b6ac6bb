#pragma once

#include "services/stage_fit.h"

// Where a position that the platform reports lies on the stage. SDL gives
// mouse positions in the window's coordinates and touches as fractions
// (0..1) of the window; a browser gives CSS pixels of a canvas with more
// device pixels. The stage is letterboxed into the output's pixels, so on
// a HiDPI screen (more pixels than coordinates) both are scaled to pixels
// before the letterbox is undone.
// Positions outside the stage map outside 0..800 x 0..480; the app ignores
// or clamps them.
class PointerMapping {
public:
    struct Point {
        double x = 0.0, y = 0.0;
    };

    // A window of windowW x windowH coordinates whose output is pixelsW x pixelsH pixels.
    PointerMapping(int windowW, int windowH, int pixelsW, int pixelsH);

    // A mouse position, in window coordinates, in stage units.
    Point mouse(double x, double y) const;
    // A finger's position, in fractions of the window, in stage units.
    Point finger(double x, double y) const;

private:
    Point pixel(double px, double py) const;

    double pixelsPerX_, pixelsPerY_;
    int pixelsW_, pixelsH_;
    StageFit viewport_;
};
