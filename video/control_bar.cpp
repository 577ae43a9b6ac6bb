/*
 * Turns pointer, mouse and key input into calls on the video backend, and decides when the
 * player's control bar is in sight. A press passes through the layout's hit test and becomes a
 * picture tap, a drag of the seek or volume bar, or a held button that acts on release. The
 * per-frame step does what input alone cannot: it sends a delayed drag seek, restarts a repeated
 * section and hides an idle bar. Playback state is read back from the backend's status, while
 * drags, held buttons, the last tap and the repeat live here.
 */
#include "video/control_bar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

ControlBar::ControlBar(VideoBackend& backend, const Clock& clock) : backend_(backend), clock_(clock) {}

// Clears the section marks too, so setSections has to follow a reset. hintGiven_ and the
// play-along action survive it.
void ControlBar::reset(const Rect& playerArea)
{
    playerArea_ = playerArea;
    shown_ = true;
    fullScreen_ = false;
    drag_.reset();
    pressed_.clear();
    loop_.reset();
    // Far in the past, so the first repeat seek is not held back by kLoopSettleMs.
    loopSeekMs_ = -1e9;
    lastTap_.reset();
    mouseOnBar_ = false;
    hoverShown_ = false;
    hintUntilMs_ = -1;
    sections_.clear();
    touched();
}

void ControlBar::setSections(std::vector<double> startsS)
{
    // sectionAt takes the next element as a section's end, so the starts must be ascending.
    std::sort(startsS.begin(), startsS.end());
    sections_ = std::move(startsS);
}

Rect ControlBar::area() const { return fullScreen_ ? Rect{0, 0, kStageWidth, kStageHeight} : playerArea_; }

bool ControlBar::playing() const
{
    const VideoStatus& s = backend_.status();
    return s.loaded && !s.paused && !s.ended;
}

bool ControlBar::atEnd() const
{
    const VideoStatus& s = backend_.status();
    return s.loaded && s.ended;
}

// The hint goes as soon as the bar is back, even with time left; -1 means none was started.
bool ControlBar::hintShown() const { return hintUntilMs_ >= 0 && !shown_ && clock_.nowMs() < hintUntilMs_; }

BarControl ControlBar::held() const { return pressed_.empty() ? BarControl::None : pressed_.begin()->second; }

double ControlBar::shownPositionS() const { return seeking() ? drag_->targetS : backend_.status().positionS; }

void ControlBar::touched() { touchedMs_ = clock_.nowMs(); }

void ControlBar::seekBy(double s) { backend_.seek(s, VideoBackend::SeekMode::Relative, true); }

void ControlBar::seekTo(double s) { backend_.seek(s, VideoBackend::SeekMode::Absolute, true); }

// The last start not after the time wins, and the following start or the duration ends the
// section. With starts 0, 40, 90 and a duration of 120, time 50 gives 40 to 90 and time 100 gives
// 90 to 120. The small tolerance keeps a position a rounding error short of a start in the section
// it begins.
std::pair<double, double> ControlBar::sectionAt(double timeS) const
{
    const double duration = backend_.status().durationS;
    double start = 0, end = duration;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i] <= timeS + 1e-6) {
            start = sections_[i];
            end = i + 1 < sections_.size() ? sections_[i + 1] : duration;
        }
    }
    return {start, end};
}

void ControlBar::frame()
{
    const double now = clock_.nowMs();
    // A finger that stops moving sends no more moves, so the last target held back by dragTo goes
    // out here once the interval has passed.
    if (drag_ && drag_->pending && now - drag_->lastSeekMs >= kDragSeekEveryMs) {
        seekTo(drag_->targetS);
        drag_->lastSeekMs = now;
        drag_->pending = false;
    }
    const VideoStatus& s = backend_.status();
    // For a repeat of 40 to 90, a position of 90.02 at 5000 ms seeks to 40; until 5300 ms a status
    // still reading past 90 cannot trigger a second seek. While the seek bar is dragged the repeat
    // waits.
    if (loop_ && s.loaded && !seeking() && now - loopSeekMs_ >= kLoopSettleMs) {
        // The repeated stretch starts over at its end (also when it ends with
        // the lesson), once: a backend's seek takes a little while to show.
        if (s.ended) {
            // A section that runs to the duration may show up as ended rather than as a position
            // past its end, and then playback has to be started again as well.
            loopSeekMs_ = now;
            seekTo(loop_->first);
            backend_.play();
        } else if (!s.paused && s.positionS >= loop_->second) {
            loopSeekMs_ = now;
            seekTo(loop_->first);
        }
    } else if (atEnd()) {
        shown_ = true;  // the lesson's end keeps the bar and its buttons in sight
        return;
    }
    // A drag, a held button, a resting mouse or a paused video each keep the bar, however long ago
    // the last touch was.
    if (shown_ && !drag_ && pressed_.empty() && !mouseOnBar_ && playing() && now - touchedMs_ >= kHideAfterMs) {
        shown_ = false;
        // With the bar gone, the next click must count as an ordinary tap again.
        hoverShown_ = false;
        if (!hintGiven_) {
            hintGiven_ = true;
            hintUntilMs_ = now + kHintMs;
        }
    }
}

void ControlBar::act(BarControl c)
{
    const VideoStatus& s = backend_.status();
    switch (c) {
    case BarControl::PlayPause:
        if (playing())
            backend_.pause();
        else
            backend_.play();
        break;
    case BarControl::Replay:
        // Otherwise the repeat would pull the replayed lesson back into its section.
        loop_.reset();
        seekTo(0);
        backend_.play();
        break;
    case BarControl::Stop:
        backend_.stop();
        break;
    case BarControl::Back:
        seekBy(-kButtonSeekS);
        break;
    case BarControl::Forward:
        seekBy(kButtonSeekS);
        break;
    case BarControl::Speed: {
        // The next slower speed, and from the slowest back to 1x.
        std::size_t at = 0;
        // Finds the listed speed closest to the backend's, so a value between two steps works too:
        // 0.8 counts as 0.75 and goes on to 0.5, and 0.5 wraps round to 1.
        for (std::size_t i = 0; i < std::size(kSpeeds); ++i)
            if (std::abs(kSpeeds[i] - s.speed) < std::abs(kSpeeds[at] - s.speed))
                at = i;
        backend_.setSpeed(kSpeeds[(at + 1) % std::size(kSpeeds)]);
        break;
    }
    case BarControl::Loop:
        if (loop_)
            loop_.reset();
        else if (s.loaded) {
            // The section is fixed at this moment; later seeks do not move the repeat to another
            // one.
            loop_ = sectionAt(s.positionS);
            loopSeekMs_ = -1e9;
        }
        break;
    case BarControl::Mute:
        backend_.setMuted(!s.muted);
        break;
    case BarControl::Captions:
        backend_.setCaptionsVisible(!s.captionsVisible);
        break;
    case BarControl::FullScreen:
        fullScreen_ = !fullScreen_;
        break;
    case BarControl::PlayAlong:
        if (playAlongAction_)
            playAlongAction_();
        break;
    default:
        break;
    }
}

// Needs drag_ to be set. Volume changes are sent at once, while seeks are limited to one per
// kDragSeekEveryMs, except that a final call always seeks.
void ControlBar::dragTo(double x, bool final)
{
    const BarLayout l = layout();
    if (drag_->control == BarControl::Volume) {
        const double v = std::round(l.volumeFraction(x) * 100.0);
        backend_.setVolume(v);
        // Dragging the volume above zero also lifts the mute, so the change can be heard.
        if (v > 0 && backend_.status().muted)
            backend_.setMuted(false);
        return;
    }
    const double duration = backend_.status().durationS;
    drag_->targetS = l.seekFraction(x) * duration;
    // Near a section's mark the finger lands on the section's start.
    double nearest = kMarkSnap;
    // The distance is measured in stage units on the bar, not in seconds, and the closest mark
    // within reach wins: with marks 6 and 3 units away, the one at 3 sets the target.
    for (double start : sections_) {
        const double d = std::abs(l.seekX(start, duration) - x);
        if (d <= nearest) {
            nearest = d;
            drag_->targetS = start;
        }
    }
    const double now = clock_.nowMs();
    if (final || now - drag_->lastSeekMs >= kDragSeekEveryMs) {
        seekTo(drag_->targetS);
        drag_->lastSeekMs = now;
        drag_->pending = false;
    } else {
        drag_->pending = true;
    }
}

bool ControlBar::pointerDown(int finger, double x, double y)
{
    const BarLayout l = layout();
    const BarControl c = l.hit(x, y, shown_, atEnd());
    if (c == BarControl::None)
        return false;
    touched();
    const double now = clock_.nowMs();
    const bool hoverShown = std::exchange(hoverShown_, false);
    if (c == BarControl::Picture || !shown_) {
        const Rect& p = l.picture;
        // The value doubles as the seek direction: on a picture from 0 to 900, x 200 gives -1, 450
        // gives 0 and 600 gives 1.
        const int third = x < p.x + p.w / 3 ? -1 : (x >= p.x + 2 * p.w / 3 ? 1 : 0);
        if (hoverShown && finger == 0 && shown_) {
            // The click that follows the move which brought the bar: the bar stays.
            lastTap_ = Tap{now, third, true};
            return true;
        }
        // With the bar hidden, a tap on the right at 1000 ms shows it; a second there at 1200 ms
        // seeks 10 s on and hides it again. The middle third has no double tap, so quick taps
        // there just toggle the bar.
        if (lastTap_ && now - lastTap_->atMs <= kDoubleTapMs && third == lastTap_->third && third != 0 &&
            backend_.status().loaded) {
            // The second tap of a double tap: a seek, and the bar as it was before the first.
            seekBy(third * kButtonSeekS);
            shown_ = lastTap_->shownBefore || atEnd();
            lastTap_.reset();
            return true;
        }
        lastTap_ = Tap{now, third, shown_};
        shown_ = !shown_ || atEnd();
        return true;
    }
    // A press on the bar between two picture taps keeps them from pairing up.
    lastTap_.reset();
    switch (c) {
    case BarControl::Bar:
        break;
    case BarControl::Seek:
    case BarControl::Volume:
        if (!backend_.status().loaded)
            break;
        // Dating the last seek one interval back lets the dragTo below seek at once, so a plain
        // tap on the seek bar responds without delay.
        drag_ = Drag{finger, c, 0, now - kDragSeekEveryMs, false};
        dragTo(x, false);
        break;
    default:
        pressed_[finger] = c;
        break;
    }
    return true;
}

bool ControlBar::pointerMove(int finger, double x, double y)
{
    if (drag_ && drag_->finger == finger) {
        touched();
        dragTo(x, false);
        return true;
    }
    if (finger == 0 && pressed_.empty()) {
        // The mouse moving over the player shows the bar; resting on the bar keeps it.
        const BarLayout l = layout();
        const bool over = l.area.contains(x, y);
        // The resting zone starts at the top of the seek touch band, which reaches above the drawn
        // bar. Moving off the player clears the flag.
        mouseOnBar_ = over && Rect{l.bar.x, l.seekHit.y, l.bar.w, l.bar.y + l.bar.h - l.seekHit.y}.contains(x, y);
        if (over) {
            hoverShown_ = hoverShown_ || !shown_;
            shown_ = true;
            touched();
        }
    }
    return false;
}

bool ControlBar::pointerUp(int finger, double x, double y)
{
    if (drag_ && drag_->finger == finger) {
        touched();
        // Passing final makes the release point count even if the last move was held back.
        dragTo(x, true);
        drag_.reset();
        return true;
    }
    auto it = pressed_.find(finger);
    // Picture taps and presses on the bare bar are not recorded as held, so their release is
    // claimed by position alone.
    if (it == pressed_.end())
        return area().contains(x, y);
    const BarControl c = it->second;
    pressed_.erase(it);
    touched();
    // Sliding off a button before letting go cancels it.
    if (layout().hit(x, y, shown_, atEnd()) == c)
        act(c);
    return true;
}

// Names match in any letter case. A digit jumps to that many tenths of the duration, so 3 in a 200
// s video goes to 60 s.
bool ControlBar::key(std::string_view name)
{
    std::string k(name);
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    const VideoStatus& s = backend_.status();
    if (k == "SPACE" || k == "K")
        act(BarControl::PlayPause);
    else if (k == "J")
        seekBy(-kButtonSeekS);
    else if (k == "L")
        seekBy(kButtonSeekS);
    else if (k == "LEFT")
        seekBy(-kKeySeekS);
    else if (k == "RIGHT")
        seekBy(kKeySeekS);
    else if (k == "UP" || k == "DOWN") {
        backend_.setVolume(std::clamp(s.volume + (k == "UP" ? kVolumeStep : -kVolumeStep), 0.0, 100.0));
        if (k == "UP" && s.muted)
            backend_.setMuted(false);
    } else if (k == "HOME")
        seekTo(0);
    else if (k == "END")
        seekTo(s.durationS);
    else if (k.size() == 1 && k[0] >= '0' && k[0] <= '9')
        seekTo(s.durationS * (k[0] - '0') / 10.0);
    else if (k == "M")
        act(BarControl::Mute);
    else if (k == "C")
        act(BarControl::Captions);
    else if (k == "F")
        act(BarControl::FullScreen);
    else if (k == "S")
        act(BarControl::Speed);
    else if (k == "R")
        act(BarControl::Loop);

    else if (k == "ESCAPE" && fullScreen_)
        fullScreen_ = false;  // Escape leaves full screen first, then the lesson
    else
        return false;
    // Only a key that was handled gets here, so an unknown key neither shows the bar nor restarts
    // its idle time.
    shown_ = true;
    touched();
    return true;
}
