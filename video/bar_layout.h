#pragma once

#include "platform/stage.h"

// The controls of a player's overlay bar, and the picture under it.
enum class BarControl { None, Picture, Bar, PlayPause, Stop, Back, Forward, Seek, Mute, Volume, Captions, FullScreen };

// Where everything of a player lies, in stage units, for a player area:
// the 16:9 picture centred in the area, the bar along the picture's bottom
// (a seek row with the times either side of the seek bar and the buffering
// bar under it; a button row with play/pause, stop, back and forward in
// one frame on the left, mute, volume, captions and full screen on the
// right). Drawing and hit-testing both read this, so a control is hit
// where it is drawn. The layout fits a player of 330 x 60 units and more.
struct BarLayout {
    static constexpr double kBarHeight = 58;
    static constexpr double kButton = 30;

    Rect area, picture, bar;
    Rect elapsed, total;      // the time texts
    Rect seekTrack, seekHit;  // the seek bar and where a finger can take it
    Rect bufferTrack;         // the buffering bar, under the seek bar
    Rect playPause, stop;
    Rect seekFrame, back, forward;  // back and forward in one frame
    Rect mute, volumeTrack, volumeHit;
    Rect captions, fullScreen;

    // The layout for a player area.
    static BarLayout of(const Rect& area);
    // The control at a point (None outside the area; Picture or Bar where no control is).
    BarControl hit(double x, double y, bool barShown) const;
    // The seek bar's fraction (0..1) under x.
    double seekFraction(double x) const;
    // The volume bar's fraction (0..1) under x.
    double volumeFraction(double x) const;
    // The seek handle for a fraction of the file.
    Rect seekHandle(double fraction) const;
    // The volume handle for a fraction of full volume.
    Rect volumeHandle(double fraction) const;
};
