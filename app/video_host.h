#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

// The video players as the app shell sees them: a screen's player is set up
// as its first entry action and stopped when the screen is left.
class VideoHost {
public:
    virtual ~VideoHost() = default;
    // Applies the player settings of the screen being entered.
    virtual void setUp(std::string_view screen) = 0;
    // The player's screen is left: its playback stops.
    virtual void leave() = 0;
    // One display frame (the control bar's timing, the picture's refresh).
    virtual void frame() = 0;
    // The shown player as the test driver reports it (null: none).
    virtual nlohmann::ordered_json describe() const = 0;
};
