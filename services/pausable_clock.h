#pragma once

#include "platform/clock.h"

// A clock that can be held still: it reads another clock, less the time it
// spent paused. A browser page holds the app's clock while the page is
// hidden, so that on its return the app goes on from where it stood, as if
// no time had passed: no notes, strokes or timers pile up meanwhile.
class PausableClock : public Clock {
public:
    // base: the clock it reads while running (outlives this one).
    explicit PausableClock(const Clock& base) : base_(base) {}

    // The base clock's time less every pause so far; held while paused.
    double nowMs() const override;
    // Holds the clock where it stands (again: no change).
    void pause();
    // Lets it run on from where it was held (when running: no change).
    void resume();
    // Whether it is held.
    bool paused() const { return paused_; }

private:
    const Clock& base_;
    double heldMs_ = 0.0;    // the paused time before the current pause
    double pausedAt_ = 0.0;  // the base clock's time when the current pause began
    bool paused_ = false;
};
