#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/video_backend.h"
#include "video/caption_track.h"
#include "video/control_bar.h"
#include "video/player_settings.h"
#include "video/video_host.h"

// The app's video players: on entry of a screen with a player it applies
// that player's settings from the table (the lesson, autostart, where the
// player stands, the bar's colour), counting every set-up per screen, and
// reads the lesson's captions and chapters (WebVTT files beside it, read
// through the backend; a missing chapters file gives no sections, a
// caption file that cannot be read gives no captions and a message in
// their place, and the lesson plays either way); on leaving it stops the
// playback and closes the file. Between the two it forwards frames,
// fingers and keys to the control bar and keeps count of every change of
// what the player shows, so that a still player costs no redraws. The bar's
// play-along button starts or stops listening along the lesson through the
// service the player is handed, with the lesson's notes file (read beside
// it like the captions); the player feeds it the lesson's position every
// frame, stops it on every set-up and on leaving. Entering
// the lessons' section warms the backend. There is one backend: only one
// screen, and so one player, shows at a time.
class VideoPlayers : public VideoHost {
public:
    // How long after a command the player counts as moving (the picture it asked for may come late).
    static constexpr double kSettleMs = 1000;

    // videoDir is the folder that holds the lessons and their caption files.
    VideoPlayers(VideoBackend& backend, const Clock& clock, std::string videoDir);

    void setPlayAlong(PlayAlongService* service) override;
    void screenEntered(std::string_view screen) override;
    void setUp(std::string_view screen) override;
    void leave() override;
    void frame() override;
    bool pointerDown(int finger, double x, double y) override;
    bool pointerMove(int finger, double x, double y) override;
    bool pointerUp(int finger, double x, double y) override;
    bool key(std::string_view name) override;
    bool moving() const override;
    long lookSerial() const override { return serial_; }

    // The shown player's settings, or nullptr.
    const PlayerSettings* current() const { return current_; }
    // How many times the screen's player was set up.
    int setups(std::string_view screen) const;
    // The shown player's control bar.
    const ControlBar& bar() const { return bar_; }
    // The backend the players drive.
    VideoBackend& backend() const { return backend_; }
    // The folder the lessons' files are read from.
    const std::string& videoDir() const { return videoDir_; }
    // The message shown in place of the picture when the lesson cannot play ("" when it plays).
    std::string errorMessage() const;
    // The shown lesson's captions (empty until read, or when there are none).
    const CaptionTrack& captions() const { return captions_; }
    // The shown lesson's sections (empty: no chapters file).
    const CaptionTrack& chapters() const { return chapters_; }
    // Why the captions cannot be shown ("" when they can, or there are none).
    const std::string& captionsError() const { return captionsError_; }
    // The caption to show now ("" between cues, when off, or with none).
    std::string captionNow() const;
    // Starts listening along the shown lesson, or stops it if it listens (the play-along button).
    void togglePlayAlong();
    // What the shown lesson listens with, or nullptr.
    const PlayAlongService* playAlong() const { return playAlong_; }
    // Whether the shown lesson has its notes file (what playing along judges by).
    bool hasNotes() const { return notes_.has_value(); }

private:
    // What the player shows, as far as a redraw depends on it.
    struct Look {
        bool shown, fullScreen, playing, atEnd, seeking, loaded, buffering, muted, captionsOn, hint, looping;
        int clock, total, caption, held;
        long playAlong;
        long seekFill, volume, cache, speed;
        std::size_t error;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    // Whether the shown player can take input (set up, and its file plays).
    bool working() const;
    // Reads what is still missing of the captions and the chapters.
    void readSideFiles();
    // Notes a command: the player counts as moving for a while.
    void commanded();

    VideoBackend& backend_;
    const Clock& clock_;
    std::string videoDir_;
    ControlBar bar_;
    const PlayerSettings* current_ = nullptr;
    std::map<std::string, int, std::less<>> setups_;
    CaptionTrack captions_, chapters_;
    std::string captionsError_;
    bool captionsWaiting_ = false, chaptersWaiting_ = false, notesWaiting_ = false;
    std::optional<std::string> notes_;  // the lesson's notes file, once read
    PlayAlongService* playAlong_ = nullptr;
    long serial_ = 0;
    std::optional<Look> lastLook_;
    double commandedMs_ = -1e9;
};
