#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/stage.h"

// The fixed settings of one screen's video player: the lesson it plays,
// whether playback starts by itself, where it stands on the stage (its
// picture is 16:9 and at least 330 x 60 units, room for the control bar),
// the colour its control bar is tinted with, and where its controls start
// on every entry (volume, mute, speed, captions; it always opens windowed
// with no stretch repeated), whatever an earlier visit left them at.
struct PlayerSettings {
    std::string_view screen;  // the screen the player stands on
    std::string_view video;   // the lesson's file in the videos folder
    bool autostart;           // playback starts on entry
    Rect stage;               // position and size in stage units
    std::uint32_t barColour;  // 0xRRGGBB
    double volume;            // the volume slider, 0..100
    bool muted;
    double speed;     // playback rate, one of the speed button's steps
    bool captionsOn;  // captions shown

    // The lesson's caption file beside it (same name, .vtt).
    std::string captions() const;
    // The lesson's chapters file beside it (same name, .chapters.vtt).
    std::string chapters() const;
};

// The table of the eleven players: ten video screens and MediumMarawisChoice.
const std::array<PlayerSettings, 11>& playerSettings();

// The settings of a screen's player, or nullptr if the screen has none.
const PlayerSettings* playerSettingsFor(std::string_view screen);

// Whether entering a screen brings a lesson near (the lessons' section, or
// a screen with a player), so that the video player is made ready.
bool lessonsNear(std::string_view screen);
