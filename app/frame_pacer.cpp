#include "app/frame_pacer.h"

#include "app/app.h"

double FramePacer::waitMs() const
{
    return policy_.waitMs(app_.clock().nowMs(), app_.nextFrameMs(), app_.scheduler().nextDue(), app_.wantsFrames());
}

bool FramePacer::wantsFrames() const { return policy_.wantsFrames(app_.wantsFrames()); }

bool FramePacer::turn()
{
    const double now = app_.clock().nowMs();
    app_.dropFramesBefore(now - kStallMs);
    frames_ = app_.advanceTo(now);
    // A lesson's new picture, or a change of its player's look, is drawn once, like an event.
    if (app_.videoLookSerial() != videoLookDrawn_)
        policy_.noteEvent();
    return policy_.shouldDraw(frames_, app_.animating(), app_.shell().entries());
}

bool FramePacer::drawn()
{
    const bool first = !policy_.drawnOnce();
    policy_.drawn(app_.shell().entries(), app_.animating());
    videoLookDrawn_ = app_.videoLookSerial();
    return first;
}
