/*
 * Subtracts the finished pauses from the base clock's reading, which is frozen at pausedAt_ during
 * a pause.
 */
#include "services/pausable_clock.h"

double PausableClock::nowMs() const { return (paused_ ? pausedAt_ : base_.nowMs()) - heldMs_; }

void PausableClock::pause()
{
    if (paused_)
        return;
    pausedAt_ = base_.nowMs();
    paused_ = true;
}

void PausableClock::resume()
{
    if (!paused_)
        return;
    // Paused at 1000 and resumed at 1500 adds 500, so time continues from 1000.
    heldMs_ += base_.nowMs() - pausedAt_;
    paused_ = false;
}
