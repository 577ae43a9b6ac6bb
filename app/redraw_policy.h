#pragma once

#include <optional>

// When the app's loop sleeps and when it draws. While the picture moves by
// itself (the intro, a level, a playing lesson) or input waits to be shown,
// the loop wakes for every display frame; while nothing moves only input
// or a timer can change anything, so it sleeps long instead (no busy loop,
// no redraws of a still menu). It never sleeps past the next timer. A
// picture is drawn the first time, and after that only after a display
// frame ran and the picture moves (or has just stopped moving, so that it
// is shown as it came to rest), an event came in, or the screen changed.
// Pure decisions on what the loop reports, so they can be tested without
// a display.
class RedrawPolicy {
public:
    // The longest sleep, while nothing moves.
    static constexpr double kIdleWakeMs = 500.0;

    // How long to wait for an event from nowMs (0: only look), given the
    // next display frame's and timer's times and whether the picture moves.
    double waitMs(double nowMs, double nextFrameMs, std::optional<double> nextTimerMs, bool animating) const;
    // Whether the loop is to wake for every display frame, given whether the picture moves.
    bool wantsFrames(bool animating) const { return animating || movingDrawn_ || eventsSinceDraw_; }
    // Notes an event (input, or a change of the window).
    void noteEvent() { eventsSinceDraw_ = true; }
    // Whether to draw now, after the logic ran `frames` display frames,
    // given whether the picture moves and the count of screen entries so far.
    bool shouldDraw(long frames, bool animating, long screenEntries) const;
    // Notes that a picture was drawn and shown at that count of screen
    // entries, and whether it was moving.
    void drawn(long screenEntries, bool animating);
    // Whether a picture was ever drawn.
    bool drawnOnce() const { return drawnOnce_; }

private:
    bool drawnOnce_ = false;
    bool eventsSinceDraw_ = false;
    bool movingDrawn_ = false;  // whether the picture last drawn was moving
    long entriesDrawn_ = -1;    // the screen entry last drawn
};
