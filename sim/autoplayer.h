#pragma once

#include <functional>

#include "app/app.h"
#include "game/catch_level.h"

// A steady player for a running level, for tests and benchmarks: before
// every display frame it moves the pointer so that the catcher is centred
// under the lowest note that can still be caught, or, for a note it has
// been told to let fall, parks the catcher where no lane lies.
class Autoplayer {
public:
    // Which notes to catch, by chart index; by default every note.
    using Plan = std::function<bool(int n)>;
    // The pointer's x while the catcher is kept out of every lane's way.
    static constexpr double kParkedX = 700;

    Autoplayer(App& app, const CatchLevel& level, Plan plan = {});
    // Sets the pointer for the coming frame from where the notes are now.
    void steer();
    // Steers and runs display frames (with the timers due before each) until the app clock reaches t.
    void playUntil(double t);
    // Steers and runs display frames until the level is no longer playing or the clock reaches limitMs.
    void playOut(double limitMs);

private:
    App& app_;
    const CatchLevel& level_;
    Plan plan_;
};
