#pragma once

#include <vector>

#include "services/stage.h"

// The controls of a player's overlay bar, the replay button shown over the
// picture at the lesson's end, and the picture under them.
enum class BarControl {
    None,
    Picture,
    Bar,
    PlayPause,
    Stop,
    Back,
    Forward,
    Speed,
    Loop,
    Seek,
    Mute,
    Volume,
    Captions,
    FullScreen,
    PlayAlong,
    Replay
};

// Where everything of a player lies, in stage units, for a player area:
// the 16:9 picture centred in the area, the bar along the picture's bottom
// (a seek row with the times either side of the seek bar and the buffering
// bar under it; a button row with play/pause, stop, back and forward in
// one frame, speed and section repeat on the left, mute, volume, captions
// and full screen on the right, the play-along microphone before captions
// where the bar has room for it). Every control has a drawn box and a
// touch box around it of at least kTouch units square (kTouchFull in full
// screen), side by side without overlap, so a finger finds each control
// however small its icon; the seek row's touch band reaches above the
// bar. Where the bar is too narrow for all of them the play-along button
// gives way first, then the speed and repeat buttons (their keys stay). Drawing and hit-testing both
// read this, so a control is hit where it is drawn. The layout fits a
// player of 330 x 60 units and more.
struct BarLayout {
    static constexpr double kTouch = 48;      // a control's touch box, windowed
    static constexpr double kTouchFull = 64;  // and in full screen
    static constexpr double kIcon = 30;       // a button's drawn box, windowed
    static constexpr double kSeekRow = 20;    // the drawn seek row's height, windowed

    // One control: its drawn box and where a finger takes it.
    struct Spot {
        Rect box, touch;
    };

    Rect area, picture, bar;
    double touchSize = kTouch;
    Rect elapsed, total;      // the time texts
    Rect seekTrack, seekHit;  // the seek bar and where a finger can take it
    Rect bufferTrack;         // the buffering bar, under the seek bar
    Spot playPause, stop, back, forward, speed, loop;
    Rect seekFrame;  // back and forward in one frame
    Spot mute, playAlong, captions, fullScreen;
    Rect volumeTrack, volumeHit;
    bool hasSpeed = false, hasLoop = false, hasPlayAlong = false;  // whether the bar had room for them
    Spot replay;                                                   // over the picture at the lesson's end

    // The layout for a player area (full screen: the bigger touch boxes).
    static BarLayout of(const Rect& area, bool fullScreen = false);
    // The control at a point (None outside the area; Picture or Bar where no
    // control is). The replay button counts only at the lesson's end.
    BarControl hit(double x, double y, bool barShown, bool atEnd = false) const;
    // The seek bar's fraction (0..1) under x.
    double seekFraction(double x) const;
    // The volume bar's fraction (0..1) under x.
    double volumeFraction(double x) const;
    // The seek handle for a fraction of the file.
    Rect seekHandle(double fraction) const;
    // The volume handle for a fraction of full volume.
    Rect volumeHandle(double fraction) const;
    // The x of a time's mark on the seek bar, for a file of that length.
    double seekX(double timeS, double durationS) const;
    // The band above the bar (or the picture's foot when it hides) where captions stand, bottom edge.
    double captionFoot(bool barShown) const;
};
