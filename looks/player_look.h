#pragma once

#include "draw/draw_list.h"
#include "video/video_players.h"

// The look of the shown video player over the stage: its shadow (or the
// black of full screen), the video's picture and "Loading the lesson..."
// until the file is open, and over it the control bar drawn from the
// bar's state: the tinted chrome with its outline and shadow, play or
// pause, stop, back and forward in one frame, the times either side of the
// seek bar with its fill, handle, the sections' marks and the repeated
// stretch, the buffering bar, speed, repeat, mute, the volume bar,
// captions and full screen, each in its on or off look. The caption of the
// moment stands on a dark band at the picture's foot, raised just above
// the bar while it shows (never under it); a caption file that cannot be
// read shows why in its place. At the lesson's end Replay and the way to
// the pads stand over the picture. A lesson that cannot play shows its
// message instead of the picture.
class PlayerLook {
public:
    // Adds the shown player, if any, to the list.
    static void add(DrawList& list, const VideoPlayers& players);
};
