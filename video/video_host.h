#pragma once

#include <string_view>

#include "video/play_along_service.h"

// The video players as the app shell sees them: a screen's player is set up
// as its first entry action and stopped when the screen is left.
class VideoHost {
public:
    virtual ~VideoHost() = default;
    // What a lesson listens to the learner's drum with (nullptr: nothing; the play-along control then says so).
    virtual void setPlayAlong(PlayAlongService* service) = 0;
    // A screen was entered (any screen): the players get ready when a lesson is near.
    virtual void screenEntered(std::string_view screen) = 0;
    // Applies the player settings of the screen being entered.
    virtual void setUp(std::string_view screen) = 0;
    // The player's screen is left: its playback stops.
    virtual void leave() = 0;
    // One display frame (the control bar's timing, the picture's refresh).
    virtual void frame() = 0;
    // Whether a shown player may bring a new picture by itself soon (it
    // plays, opens its file or has just been told to seek): the loop then
    // looks at every display frame.
    virtual bool moving() const = 0;
    // A count that goes up whenever the shown player's picture or look
    // changes (a new video picture, the bar, the captions): a picture drawn
    // at one count needs no redraw for the player until it moves on.
    virtual long lookSerial() const = 0;
    // A finger or the mouse went down at stage coordinates; true if the player took it.
    virtual bool pointerDown(int finger, double x, double y) = 0;
    // A finger or the mouse moved; true if the player took it (a seek-bar drag).
    virtual bool pointerMove(int finger, double x, double y) = 0;
    // A finger or the mouse went up; true if the player took it.
    virtual bool pointerUp(int finger, double x, double y) = 0;
    // A key other than Back went down (desktop shortcuts); true if taken.
    virtual bool key(std::string_view name) = 0;
};
