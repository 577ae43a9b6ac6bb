#pragma once

#include "app/redraw_policy.h"

class App;

// The part of a platform's loop that every platform shares: after the
// loop has handed the app its input, one turn runs the timers and display
// frames that fell due on the app's clock (an app that was stalled skips
// the frames it missed instead of running them all) and says, by the
// redraw policy, whether the picture is to be drawn now. The SDL loop
// turns it after each wait for events, the browser on each animation
// frame; neither draws a picture that did not change (a lesson's player
// is drawn when its picture or look changed, not at every frame).
class FramePacer {
public:
    // Display frames that fell due longer ago than this are skipped, not run.
    static constexpr double kStallMs = 250.0;

    explicit FramePacer(App& app) : app_(app) {}

    // How long the loop may wait for input from now (0: only look).
    double waitMs() const;
    // Whether the loop is to wake for every display frame (the picture
    // moves, or input or a last moving picture waits to be shown); if not,
    // only input or the next timer can change anything.
    bool wantsFrames() const;
    // Notes an input event or a change of the output (a resize).
    void noteEvent() { policy_.noteEvent(); }
    // Runs what fell due; true if the picture is to be drawn now.
    bool turn();
    // Notes that the picture was drawn and shown; true the first time.
    bool drawn();
    // What decides the sleeps and redraws.
    const RedrawPolicy& policy() const { return policy_; }

private:
    App& app_;
    RedrawPolicy policy_;
    long frames_ = 0;           // frames the last turn ran
    long videoLookDrawn_ = -1;  // the video player's look count at the last draw
};
