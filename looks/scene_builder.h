#pragma once

#include "draw/draw_list.h"
#include "looks/scene_view.h"
#include "video/video_players.h"

// Describes what is on the stage now, for any platform's painter: the
// intro's frame or the current screen's artwork and buttons, every level's
// container above it (newest on top, each in its stacking order, with its
// drawn feedback), and the
// shown video player over everything. It reads the view and the players'
// state and changes none of it.
class SceneBuilder {
public:
    // The draw list of the whole stage (players: nullptr when the app has none).
    static DrawList build(const SceneView& view, const VideoPlayers* players);

private:
    // Adds every level's container: its pictures, and its texts (the score)
    // set to fit their boxes, between the level's drawn feedback under and over them.
    static void addContainers(DrawList& list, const SceneView& view);
};
