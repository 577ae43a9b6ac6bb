#include "app/frame_pacer.h"

#include "app/app.h"

double FramePacer::waitMs() const
{
    return policy_.waitMs(app_.clock().nowMs(), app_.nextFrameMs(), app_.scheduler().nextDue(), app_.animating());
}

bool FramePacer::turn()
{
    const double now = app_.clock().nowMs();
    app_.dropFramesBefore(now - kStallMs);
    frames_ = app_.advanceTo(now);
    return policy_.shouldDraw(frames_, app_.animating(), app_.shell().entries());
}

bool FramePacer::drawn()
{
    const bool first = !policy_.drawnOnce();
    policy_.drawn(app_.shell().entries(), app_.animating());
    return first;
}
