#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lesson_play_along.h"
#include "app/screen_map.h"
#include "app/shell.h"
#include "assets/artwork.h"
#include "assets/asset_catalogue.h"
#include "audio/audio.h"
#include "game/level_host.h"
#include "looks/scene_view.h"
#include "platform/clock.h"
#include "platform/microphone.h"
#include "services/scheduler.h"
#include "services/stage.h"
#include "video/video_host.h"

// The whole app on one thread, independent of any platform: the shell,
// the intro, the levels, the pads and the video players, driven by input
// events, timer expiries and display frames in the order they fall due on
// the app's clock. The SDL app and the test driver both run this class.
// It is also the view the looks draw the stage from.
class App : public SceneView, private ShellHooks {
public:
    // Display frames per second, whatever the screen's refresh rate.
    static constexpr int kFramesPerSecond = 60;
    // Time of display frame n (n = 1 is the first frame).
    static double frameTimeMs(long n) { return double(n) * 1000.0 / kFramesPerSecond; }

    App(Clock& clock, const Artwork& artwork, const AssetCatalogue& assets, Audio& audio);
    ~App() override;

    // Connects the game (created by the caller so the core can be tested in parts).
    void setLevelHost(LevelHost* host) { levels_ = host; }
    // Connects the video players (and hands them the play along).
    void setVideoHost(VideoHost* host);
    // The learner's microphone, which a lesson's play along opens on request (nullptr: none, the control says so).
    void setMicrophone(Microphone* mic) { playAlong_.setMicrophone(mic); }
    // Playing along with the shown lesson.
    const LessonPlayAlong& playAlong() const { return playAlong_; }

    // ---- time ----
    // Runs every timer and display frame due at or before t, in time order
    // (a timer due at a frame's time fires before the frame); returns the
    // number of frames run.
    long advanceTo(double t);
    // Runs the next n display frames with the timers due before each.
    void runFrames(long n);
    // Time of the next display frame.
    double nextFrameMs() const { return frameTimeMs(framesRun_ + 1); }
    // Skips display frames that fell due before t without running them (a
    // real app that was stalled); timers still run.
    void dropFramesBefore(double t);

    // ---- input ----
    // A finger or the mouse went down at stage coordinates.
    void pointerDown(int finger, double x, double y);
    // A finger or the mouse moved.
    void pointerMove(int finger, double x, double y);
    // A finger or the mouse went up.
    void pointerUp(int finger, double x, double y);
    // The mouse left the window: nothing is under it any more.
    void pointerLeft();
    // Sets the pointer's x directly (the test driver's pointer).
    void setPointerX(double x) { pointerX_ = x; }
    // One key-down of the Back key; false if not consumed (the platform's
    // default then applies: the app ends).
    bool backKey();
    // Taps the current screen's button of that role, by the same path a
    // finger takes; false if the screen has no such button.
    bool tapRole(std::string_view role);
    // Another key went down (only a video player's shortcuts use any); true if taken.
    bool keyDown(std::string_view name);
    // Shows a screen directly, as a button's action would (tests and benchmarks).
    void showScreen(std::string_view name) { shell_.showScreen(name); }
    // The app's exit.
    void quit() { quit_ = true; }

    // ---- state ----
    bool quitRequested() const { return quit_; }
    // The intro's frame (1..153) while it plays, or none.
    std::optional<int> introFrame() const override;
    long framesRun() const { return framesRun_; }
    double pointerX() const override { return pointerX_; }
    const Shell& shell() const { return shell_; }
    // Whether the Back key is consumed from now on (on Android: trapped).
    bool backTrapped() const { return !shell_.backRegistry().empty(); }
    // Whether the picture changes by itself from frame to frame (the intro,
    // a level, a pad's press); a still menu needs no redraw.
    bool animating() const;
    // Whether the loop should look at every display frame: the picture
    // animates, or a lesson may bring a new picture by itself.
    bool wantsFrames() const { return animating() || (video_ && video_->moving()); }
    // A count that goes up whenever the shown lesson's picture or its player's look changes.
    long videoLookSerial() const { return video_ ? video_->lookSerial() : 0; }
    // The picture assets of the screens one tap from the current one (those
    // its buttons show and its Back leads to), each once; none during the intro.
    std::vector<std::string> picturesOneTapAway() const;
    // The current screen's button rectangle of a role, from the artwork.
    std::optional<Rect> buttonRect(std::string_view role) const;
    // Time (app clock) at which a pad was last struck on the current screen, for its pressed look.
    std::optional<double> padStruckAt(std::string_view role) const override;
    // How a button of the current screen shows the pointer.
    ButtonFeel buttonFeel(std::string_view role) const override;

    // ---- the rest of what the looks read ----
    std::string_view currentScreen() const override;
    std::vector<std::string_view> buttonRoles(std::string_view screen) const override;
    double nowMs() const override { return clock_.nowMs(); }
    const CatchLevel* levelIn(const Container& container) const override;
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }
    Stage& stage() { return stage_; }
    const Stage& stage() const override { return stage_; }
    Audio& audio() { return audio_; }
    const AssetCatalogue& assets() const { return assets_; }
    const Artwork& artwork() const override { return artwork_; }

private:
    // ShellHooks
    void leaveScreen(const ScreenDef& screen) override;
    void enteredScreen(const ScreenDef& screen) override;
    void setUpVideoPlayer(const ScreenDef& screen) override;
    void createLevel(std::string_view levelId) override;
    void playPad(std::string_view sound) override;
    void quitApp() override { quit_ = true; }

    void frame();
    // The role of the current screen's topmost button at a point, if any.
    std::optional<std::string> buttonAt(double x, double y) const;

    Clock& clock_;
    const Artwork& artwork_;
    const AssetCatalogue& assets_;
    Audio& audio_;
    Scheduler scheduler_;
    Stage stage_;
    Shell shell_;
    LevelHost* levels_ = nullptr;
    VideoHost* video_ = nullptr;
    LessonPlayAlong playAlong_{nullptr, &assets_};

    long framesRun_ = 0;
    int introFrame_ = 0;  // 0: not yet shown; kIntroFrames + 1: over
    bool quit_ = false;
    double pointerX_ = 0.0;  // the latest touch's x (any finger's down or move), or the mouse's

    struct Press {
        std::string role;
        long entry;  // the screen entry the press began on
    };
    std::map<int, Press> presses_;  // navigation buttons held down, by finger
    struct Spot {
        double x, y;
    };
    std::map<int, Spot> fingersAt_;  // where each finger (or the held mouse) is now, for the pressed looks
    std::optional<Spot> mouseAt_;    // where the mouse is while no button is held, for the hovered look
    std::map<std::string, double, std::less<>> padStruck_;
    // The screens whose entry asked for its songs to be read ahead (once per run).
    std::vector<bool> readAheadAsked_ = std::vector<bool>(ScreenMap::all().size(), false);
};
