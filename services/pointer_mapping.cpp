/*
 * Scales pointer positions to output pixels, then maps those to stage points through the viewport.
 * Mouse positions arrive in window units, finger positions as fractions of the output size.
 */
#include "services/pointer_mapping.h"

// A window 800 wide with 1600 pixels gives 2 pixels per unit; an empty window falls back to 1
// instead of dividing by zero.
PointerMapping::PointerMapping(int windowW, int windowH, int pixelsW, int pixelsH)
    : pixelsPerX_(windowW > 0 ? double(pixelsW) / windowW : 1.0),
      pixelsPerY_(windowH > 0 ? double(pixelsH) / windowH : 1.0),
      pixelsW_(pixelsW),
      pixelsH_(pixelsH),
      viewport_(StageFit::fit(pixelsW, pixelsH))
{
}

PointerMapping::Point PointerMapping::pixel(double px, double py) const
{
    Point p;
    viewport_.toStage(px, py, p.x, p.y);
    return p;
}

PointerMapping::Point PointerMapping::mouse(double x, double y) const
{
    return pixel(x * pixelsPerX_, y * pixelsPerY_);
}

PointerMapping::Point PointerMapping::finger(double x, double y) const { return pixel(x * pixelsW_, y * pixelsH_); }
