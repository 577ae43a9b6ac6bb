#pragma once

#include "draw/draw_list.h"
#include "looks/scene_view.h"

// The start-up intro's choreography, frame by frame (60 a second): a drum
// is struck and rings out; the ten instruments arrive one by one under the
// app's name; then the name glides up to its place on the main menu, the
// instruments step aside and the menu fades in around the name, so that
// the last frames are the menu's own first look.
class IntroLook {
public:
    // The name glides from the centre to the menu's logo from this frame on, for kGlideFrames.
    static constexpr int kGlideFrom = 104, kGlideFrames = 28;
    // The menu fades in around the name from this frame on; it is all menu kMenuFrames later.
    static constexpr int kMenuFrom = 130, kMenuFrames = 20;
    // The key of the intro's ground, a kept part until the menu fades in (no screen's name).
    static constexpr const char* kGroundKey = "intro ground";

    // Adds the intro's frame (1 .. kIntroFrames) to the list.
    static void add(DrawList& list, const SceneView& view, int frame);
};
