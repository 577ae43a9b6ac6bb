#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/video_backend.h"
#include "video/bar_layout.h"

// The overlay control bar's behaviour for the shown player: which control
// a finger or key works, what that does to the backend, and when the bar
// shows. A tap on the picture shows the bar; it hides again 3 s after the
// last touch while the video plays and stays while it is paused. Buttons
// act when released over the control they went down on; the seek and
// volume bars follow a finger that drags them. Full screen widens the
// player to the whole stage. All timing reads the app's clock, so the
// behaviour is exact on a virtual clock. Drawing reads this state and the
// backend's status and changes neither.
class ControlBar {
public:
    static constexpr double kHideAfterMs = 3000;     // idle time before the bar hides while playing
    static constexpr double kButtonSeekS = 10;       // back and forward buttons
    static constexpr double kKeySeekS = 5;           // Left and Right keys
    static constexpr double kDragSeekEveryMs = 100;  // how often a drag seeks on its way

    ControlBar(VideoBackend& backend, const Clock& clock);

    // A player is shown in this area: the bar shows, full screen is off, nothing is held.
    void reset(const Rect& playerArea);
    // One display frame: hides the idle bar, sends a dragged seek that waited.
    void frame();
    // A finger or the mouse went down; true if it landed on the player.
    bool pointerDown(int finger, double x, double y);
    // A finger moved; true if it is dragging one of the bar's controls.
    bool pointerMove(int finger, double x, double y);
    // A finger went up; true if it belonged to the player.
    bool pointerUp(int finger, double x, double y);
    // A desktop key: Space, Left, Right, M, C, F; true if it is one of them.
    bool key(std::string_view name);

    // Whether the bar is shown.
    bool shown() const { return shown_; }
    // Whether the player covers the whole stage.
    bool fullScreen() const { return fullScreen_; }
    // The player's area now: its own, or the whole stage in full screen.
    Rect area() const;
    // Where everything lies now.
    BarLayout layout() const { return BarLayout::of(area()); }
    // The time the seek bar shows: the dragged-to time while dragging, else the backend's.
    double shownPositionS() const;
    // Whether a finger holds the seek bar.
    bool seeking() const { return drag_ && drag_->control == BarControl::Seek; }
    // Whether the backend plays (not paused, not at the end, loaded).
    bool playing() const;

private:
    struct Drag {
        int finger;
        BarControl control;
        double targetS = 0;     // the seek bar's time under the finger
        double lastSeekMs = 0;  // when the drag last sought
        bool pending = false;   // a seek waits for its turn
    };
    void touched();
    void act(BarControl c);
    void dragTo(double x, bool final);

    VideoBackend& backend_;
    const Clock& clock_;
    Rect playerArea_;
    bool shown_ = true;
    bool fullScreen_ = false;
    double touchedMs_ = 0;
    std::optional<Drag> drag_;
    std::map<int, BarControl> pressed_;  // buttons held down, by finger
};
