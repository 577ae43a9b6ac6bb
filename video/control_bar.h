#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/video_backend.h"
#include "video/bar_layout.h"

// The overlay control bar's behaviour for the shown player: which control
// a finger, the mouse or a key works, what that does to the backend, and
// when the bar shows. A tap on the picture shows the bar (a mouse moving
// over the player does too, and a click that follows such a move keeps
// the bar it brought rather than hiding it); it hides again 3 s after the last touch while
// the video plays, never under a mouse resting on it, and stays while the
// video is paused or has ended. At the end a replay button stands over
// the picture; the lesson leads nowhere else. A double tap on the left or
// right third of the picture seeks 10 s back or on. Buttons act when
// released over the control they went down on; the seek and volume bars
// follow a finger that drags them, and a tap near a section's mark on the
// seek bar lands on the section's start. The speed button steps through
// 1x, 0.75x and 0.5x; the repeat button loops the section the video is in
// (the whole lesson where it has no sections). The play-along button does
// what the player hands it. Full screen widens the
// player to the whole stage. The first time the bar hides by itself a hint
// says how to bring it back. All timing reads the app's clock, so the
// behaviour is exact on a virtual clock. Drawing reads this state and the
// backend's status and changes neither.
class ControlBar {
public:
    static constexpr double kHideAfterMs = 3000;     // idle time before the bar hides while playing
    static constexpr double kButtonSeekS = 10;       // back and forward buttons, j and l, double taps
    static constexpr double kKeySeekS = 5;           // Left and Right keys
    static constexpr double kDragSeekEveryMs = 100;  // how often a drag seeks on its way
    static constexpr double kDoubleTapMs = 350;      // the longest gap between the taps of a double tap
    static constexpr double kHintMs = 2500;          // how long the "tap for controls" hint shows
    static constexpr double kMarkSnap = 10;          // how near a mark (stage units) a tap lands on it
    static constexpr double kVolumeStep = 10;        // Up and Down keys
    static constexpr double kLoopSettleMs = 300;     // the least time between two of the repeat's seeks
    static constexpr double kSpeeds[] = {1.0, 0.75, 0.5};

    ControlBar(VideoBackend& backend, const Clock& clock);

    // A player is shown in this area: the bar shows, full screen, the loop and any hold are off.
    void reset(const Rect& playerArea);
    // The starts of the lesson's sections, in seconds (none: no marks).
    void setSections(std::vector<double> startsS);
    // What the play-along button does (nothing until given).
    void setPlayAlongAction(std::function<void()> action) { playAlongAction_ = std::move(action); }
    // One display frame: hides the idle bar, shows it at the end, sends a dragged seek that waited, loops.
    void frame();
    // A finger or the mouse went down; true if it landed on the player.
    bool pointerDown(int finger, double x, double y);
    // A finger or the mouse moved; true if it is dragging one of the bar's controls.
    bool pointerMove(int finger, double x, double y);
    // A finger went up; true if it belonged to the player.
    bool pointerUp(int finger, double x, double y);
    // A desktop key (Space, K, J, L, Left, Right, Up, Down, Home, End, 0-9,
    // F, M, C, S, R, Escape in full screen); true if it is one of them.
    bool key(std::string_view name);

    // Whether the bar is shown.
    bool shown() const { return shown_; }
    // Whether the player covers the whole stage.
    bool fullScreen() const { return fullScreen_; }
    // The player's area now: its own, or the whole stage in full screen.
    Rect area() const;
    // Where everything lies now.
    BarLayout layout() const { return BarLayout::of(area(), fullScreen_); }
    // The time the seek bar shows: the dragged-to time while dragging, else the backend's.
    double shownPositionS() const;
    // Whether a finger holds the seek bar.
    bool seeking() const { return drag_ && drag_->control == BarControl::Seek; }
    // Whether the backend plays (not paused, not at the end, loaded).
    bool playing() const;
    // Whether the lesson stands at its end (the end buttons show).
    bool atEnd() const;
    // The section starts (seconds).
    const std::vector<double>& sections() const { return sections_; }
    // The repeated stretch (start, end in seconds), if the repeat is on.
    std::optional<std::pair<double, double>> loop() const { return loop_; }
    // Whether the "tap for controls" hint shows now.
    bool hintShown() const;
    // The button a finger holds down now (drawn pressed), or None.
    BarControl held() const;

private:
    struct Drag {
        int finger;
        BarControl control;
        double targetS = 0;     // the seek bar's time under the finger
        double lastSeekMs = 0;  // when the drag last sought
        bool pending = false;   // a seek waits for its turn
    };
    struct Tap {
        double atMs;
        int third;         // -1 left, 0 middle, 1 right
        bool shownBefore;  // whether the bar showed before the tap
    };
    void touched();
    void act(BarControl c);
    void dragTo(double x, bool final);
    void seekBy(double s);
    void seekTo(double s);
    // The section (start, end) that holds a time.
    std::pair<double, double> sectionAt(double timeS) const;

    VideoBackend& backend_;
    const Clock& clock_;
    Rect playerArea_;
    bool shown_ = true;
    bool fullScreen_ = false;
    double touchedMs_ = 0;
    std::optional<Drag> drag_;
    std::map<int, BarControl> pressed_;  // buttons held down, by finger
    std::vector<double> sections_;
    std::optional<std::pair<double, double>> loop_;
    double loopSeekMs_ = -1e9;  // when the repeat last sought
    std::optional<Tap> lastTap_;
    bool mouseOnBar_ = false;  // the mouse rests over the bar
    bool hoverShown_ = false;  // the mouse's move brought the bar, and no click came since
    bool hintGiven_ = false;   // the hint showed once already (in this run of the app)
    double hintUntilMs_ = -1;
    std::function<void()> playAlongAction_;
};
