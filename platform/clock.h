#pragma once

// The app's time source. Everything that schedules or animates reads this
// clock, never the wall clock: the app runs on a real clock, tests and the
// test driver on a virtual one that they advance themselves.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the app started.
    virtual double nowMs() const = 0;
    // Brings the clock to t before an event due at t runs: a virtual clock
    // jumps there, a real clock is there already.
    virtual void syncTo(double t) { (void)t; }
};
