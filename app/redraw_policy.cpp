/*
 * Turns times and flags into a sleep length and a draw decision; drawn clears the event flag, so
 * events since the last draw share one redraw.
 */
#include "app/redraw_policy.h"

#include <algorithm>

double RedrawPolicy::waitMs(double nowMs, double nextFrameMs, std::optional<double> nextTimerMs, bool animating) const
{
    double due = wantsFrames(animating) ? nextFrameMs : nowMs + kIdleWakeMs;
    // With nothing to show at 1000 ms, a timer due at 1200 cuts the wait from 500 ms to 200.
    if (nextTimerMs)
        due = std::min(due, *nextTimerMs);
    return std::max(0.0, due - nowMs);
}

bool RedrawPolicy::shouldDraw(long frames, bool animating, long screenEntries) const
{
    if (!drawnOnce_)
        return true;
    return frames > 0 && (animating || movingDrawn_ || eventsSinceDraw_ || screenEntries != entriesDrawn_);
}

void RedrawPolicy::drawn(long screenEntries, bool animating)
{
    drawnOnce_ = true;
    movingDrawn_ = animating;
    eventsSinceDraw_ = false;
    entriesDrawn_ = screenEntries;
}
