#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_core.h"
#include "app/frame_pacer.h"
#include "backends/web/web_asset_reader.h"
#include "backends/web/web_audio_sink.h"
#include "backends/web/web_clock.h"
#include "backends/web/web_microphone.h"
#include "backends/web/web_video_backend.h"
#include "draw/draw_list.h"
#include "services/finger_ids.h"
#include "services/pausable_clock.h"
#include "video/video_players.h"

// The app in a browser page: the core on the page's clock with its sound
// going to WebAudio, the page's pointer, key and history events turned
// into the app's input, and one turn of the app's loop on each animation
// frame that hands the page the draw list's bytes when the picture
// changed. Like the desktop loop, it sleeps while nothing moves: the page
// asks for animation frames only while the picture moves, changed on the
// last frame, or input waits to be shown, and otherwise wakes for the
// next timer or the next input. A pointer's position comes in CSS pixels of the canvas; the
// canvas has its own device pixels, and the stage is letterboxed into
// those exactly as on the desktop. The mouse and a pen are finger 0, each
// touch a finger of its own from 1 on. The lessons play in the page's
// <video> element; while a player shows, every frame is painted. While
// the page is hidden the app's clock is held: nothing falls due, and on
// the page's return the app goes on from where it stood. A lesson's play
// along hears the page's microphone, asked for only when the learner turns
// it on.
class WebApp {
public:
    // What a pointer did.
    enum class PointerKind { Down = 0, Move = 1, Up = 2, Cancel = 3, Leave = 4 };

    // Loads the core from the files the page handed over; throws std::runtime_error naming a bad one.
    explicit WebApp(std::unique_ptr<WebAssetReader> reader);

    // The canvas's size in CSS pixels and in device pixels.
    void setCanvas(double cssW, double cssH, int pixelsW, int pixelsH);
    // A pointer event at CSS pixels of the canvas; mouseLike: the mouse or a
    // pen; button: the mouse button that changed (0: the primary one).
    void pointer(PointerKind kind, std::int64_t pointerId, bool mouseLike, int button, double x, double y);
    // One press of Back; false if not consumed (the app then ends).
    bool pressBack();
    // Shows a screen by its name, as a button leading there would.
    void openScreen(std::string_view name);
    // Another key went down, by its name; true if taken.
    bool pressKey(const std::string& name);
    // One animation frame of the display frame begun at frameMs (the page's
    // clock): runs what fell due by then; the draw list's bytes if the
    // picture is to be painted now, else nullptr.
    const std::vector<std::uint8_t>* runAnimationFrame(double frameMs);
    // When the page is to run the next frame, from now: 0 on the next
    // animation frame; a time in ms for the next timer; none to wait for
    // input (which always asks for a frame).
    std::optional<double> nextFrameInMs() const;

    // The page was hidden (the app's clock is held) or shown again (it runs on from where it stood).
    void setHidden(bool hidden);
    // Whether the page is hidden.
    bool hidden() const { return clock_.paused(); }
    // Paints the picture again on the next frame, though the app's picture is the same.
    void redraw();
    // Whether the screen is to stay awake: a level runs or a lesson plays.
    bool keepAwake() const;

    // The pictures the page is to hold decoded, once they change (a screen
    // was entered, the intro ended): a first line of those the stage needs
    // now (during the intro its own and the main menu's; after it the
    // current screen's, what it draws, and every level's), a second of those
    // of the screens one tap away, names separated by spaces; else none.
    std::optional<std::string> wantedPictures();
    // Whether the app asked to end.
    bool quitRequested() const { return app().quitRequested(); }
    // Whether Back is consumed from now on (the intro is over).
    bool backTrapped() const { return app().backTrapped(); }
    // The current screen's buttons, one "role x y w h" a line (stage units),
    // for a page that wants to know where they are.
    std::string buttons() const;
    // The newest running level, for a page that wants to watch it: a first
    // line "STATE SCORE WINSCORE CATCHERX CATCHERW", then one "x y w h" line per note (stage
    // units), oldest first; empty when no level runs.
    std::string level() const;
    // The shown lesson player, for a page that wants to watch it: a first
    // line "SHOWN PAUSED POSITION DURATION X Y W H FULL" (the bar shown, 0
    // or 1; paused, 0 or 1; seconds; where the play/pause control takes a
    // finger, in stage units; the player over the whole stage, 0 or 1),
    // then the player's error message if any; empty when no player shows.
    std::string player() const;
    // Where the shown player's control of that name (PlayPause, Stop, Back,
    // Forward, Seek, Mute, Volume, Captions, FullScreen, PlayAlong) takes a finger:
    // "x y w h" around every point that hits it (stage units), then, for
    // Seek and Volume, the x where the bar's fraction is 0 and where it is
    // 1; empty when no player shows or no such control is there.
    std::string playerControl(std::string_view name) const;
    // The lesson's play along, for a page that wants to watch it, as JSON:
    // {"state":"off"|"waiting"|"on"|"unavailable","unavailable":WHY,"dropped":FRAMES,"heard":[LESSON_S, ...],
    //  "passes":[{"startS","endS","notes","onTime","missed","wrongStroke","meanOffsetMs","spreadMs",
    //             "marks":[{"expectedS","missed","offsetMs","rightStroke"}, ...]}, ...]}.
    std::string playAlong() const;
    App& app() { return core_->app(); }
    const App& app() const { return core_->app(); }

private:
    WebClock pageClock_;
    PausableClock clock_{pageClock_};  // the app's: the page's, held while the page is hidden
    std::unique_ptr<WebAssetReader> reader_;
    WebAudioSink sink_;
    WebMicrophone microphone_;  // outlives the core, which listens through it
    WebVideoBackend videoBackend_;
    VideoPlayers videos_;  // outlives the core, which holds it
    std::unique_ptr<AppCore> core_;
    FramePacer pacer_;
    FingerIds fingers_;
    double cssW_ = 0, cssH_ = 0;
    int pixelsW_ = 0, pixelsH_ = 0;
    bool resized_ = true;
    bool changed_ = false;  // whether the last frame painted a new picture
    DrawList last_;
    long lastVideoLook_ = -1;  // the players' look count at the last paint
    long wantedFor_ = -2;      // the screen entry wantedPictures last answered for (-1: the intro)
    std::vector<std::uint8_t> bytes_;
};
