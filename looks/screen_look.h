#pragma once

#include <string_view>

#include "draw/draw_list.h"
#include "looks/scene_view.h"

// The look of a screen from its artwork: the section's ground, the
// background picture, the video player's frame, the title, illustrations
// and texts, and every button in wiring order in its style (primary, nav,
// inert, tile, pad). A struck pad sinks, darkens and rings for
// kPadPressMs, fading as it goes; a button held down sinks and darkens,
// and one under the mouse is ringed.
class ScreenLook {
public:
    // Adds the screen as one reusable layer, keyed by the screen's name and
    // the buttons that show the pointer (unkeyed while one of its pads shows its press).
    static void add(DrawList& list, const SceneView& view, std::string_view screen);
    // How much a pad shows its press: 1 as it is struck, falling to 0 at kPadPressMs.
    static double press(const SceneView& view, std::string_view role);
};
