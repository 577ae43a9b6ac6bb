#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/video_backend.h"
#include "video/control_bar.h"
#include "video/player_settings.h"
#include "video/video_host.h"

// The app's video players: on entry of a screen with a player it applies
// that player's settings from the table (the lesson and its captions,
// autostart, where the player stands, the bar's colour), counting every
// set-up per screen; on leaving it stops the playback and closes the file.
// Between the two it forwards frames, fingers and keys to the control bar.
// There is one backend: only one screen, and so one player, shows at a time.
class VideoPlayers : public VideoHost {
public:
    // videoDir is the folder that holds the lessons and their caption files.
    VideoPlayers(VideoBackend& backend, const Clock& clock, std::string videoDir);

    void setUp(std::string_view screen) override;
    void leave() override;
    void frame() override;
    bool pointerDown(int finger, double x, double y) override;
    bool pointerMove(int finger, double x, double y) override;
    bool pointerUp(int finger, double x, double y) override;
    bool key(std::string_view name) override;
    bool moving() const override;

    // The shown player's settings, or nullptr.
    const PlayerSettings* current() const { return current_; }
    // How many times the screen's player was set up.
    int setups(std::string_view screen) const;
    // The shown player's control bar.
    const ControlBar& bar() const { return bar_; }
    // The backend the players drive.
    VideoBackend& backend() const { return backend_; }
    // The message shown in place of the picture when the lesson cannot play ("" when it plays).
    std::string errorMessage() const;

private:
    // Whether the shown player can take input (set up, and its file plays).
    bool working() const;
    // Keeps the captions clear of the bar while it shows.
    void liftCaptions();

    VideoBackend& backend_;
    std::string videoDir_;
    ControlBar bar_;
    const PlayerSettings* current_ = nullptr;
    std::map<std::string, int, std::less<>> setups_;
    double lift_ = -1;  // the lift last sent to the backend
};
