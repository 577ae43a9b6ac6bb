#pragma once

#include "platform/clock.h"

// A clock that only moves when told to: the time base of tests and of the
// test driver, which makes every timed behaviour exact and repeatable.
class VirtualClock : public Clock {
public:
    double nowMs() const override { return now_; }
    // Moves the clock to an absolute time; time never runs backwards.
    void setMs(double t)
    {
        if (t > now_)
            now_ = t;
    }
    void syncTo(double t) override { setMs(t); }

private:
    double now_ = 0.0;
};
