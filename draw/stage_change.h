#pragma once

#include "draw/draw_list.h"

// Remembers the picture a painter last showed (its draw list and output
// size) and tells whether a new one differs, so that a platform's loop
// paints and presents only when something on the stage changed, on every
// screen alike: a level whose notes are all gone, a menu, a paused lesson
// cost no drawing at all. What the list cannot show (a new video frame in
// an unchanged video box, a window uncovered) the caller says itself.
class StageChange {
public:
    // Whether a list at an output size differs from the one last shown;
    // `otherwise`: the caller knows of a change the list cannot show.
    bool differs(const DrawList& list, int w, int h, bool otherwise) const;
    // Notes that a list was painted and shown at that size.
    void shown(DrawList list, int w, int h);
    // Forgets what was shown: the next list differs.
    void forget() { shownOnce_ = false; }

private:
    bool shownOnce_ = false;
    DrawList last_;
    int w_ = 0, h_ = 0;
};
