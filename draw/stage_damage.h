#pragma once

#include <optional>
#include <vector>

#include "draw/draw_list.h"

// Where a new picture of the stage may differ from the last one, so that a
// painter whose output keeps its pixels between frames (SDL's software
// renderer drawing into the window) repaints and shows only those parts:
// a pad's press repaints the pad, a level's frame its moving notes. The
// lists are compared item by item after their common start and end; every
// item that differs gives its box in both lists. Markers of reusable parts
// paint nothing themselves. The pieces are merged where they overlap and
// into a few; where the ground beside the stage changed, or too much
// differs, the whole output is to be painted.
class StageDamage {
public:
    // The most pieces a damage is given in.
    static constexpr std::size_t kMaxPieces = 8;
    // The stage rectangles (within the stage) where `now` may look different
    // from `before`; empty: nothing; nullopt: the whole output.
    static std::optional<std::vector<Rect>> between(const DrawList& before, const DrawList& now);
};
