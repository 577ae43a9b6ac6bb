#include "video/control_bar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

ControlBar::ControlBar(VideoBackend& backend, const Clock& clock) : backend_(backend), clock_(clock) {}

void ControlBar::reset(const Rect& playerArea)
{
    playerArea_ = playerArea;
    shown_ = true;
    fullScreen_ = false;
    drag_.reset();
    pressed_.clear();
    touched();
}

Rect ControlBar::area() const { return fullScreen_ ? Rect{0, 0, kStageWidth, kStageHeight} : playerArea_; }

bool ControlBar::playing() const
{
    const VideoStatus& s = backend_.status();
    return s.loaded && !s.paused && !s.ended;
}

double ControlBar::shownPositionS() const { return seeking() ? drag_->targetS : backend_.status().positionS; }

void ControlBar::touched() { touchedMs_ = clock_.nowMs(); }

void ControlBar::frame()
{
    const double now = clock_.nowMs();
    if (drag_ && drag_->pending && now - drag_->lastSeekMs >= kDragSeekEveryMs) {
        backend_.seek(drag_->targetS, VideoBackend::SeekMode::Absolute, true);
        drag_->lastSeekMs = now;
        drag_->pending = false;
    }
    if (shown_ && !drag_ && pressed_.empty() && playing() && now - touchedMs_ >= kHideAfterMs)
        shown_ = false;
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
    case BarControl::Stop:
        backend_.stop();
        break;
    case BarControl::Back:
        backend_.seek(-kButtonSeekS, VideoBackend::SeekMode::Relative, true);
        break;
    case BarControl::Forward:
        backend_.seek(kButtonSeekS, VideoBackend::SeekMode::Relative, true);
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
    default:
        break;
    }
}

void ControlBar::dragTo(double x, bool final)
{
    const BarLayout l = layout();
    if (drag_->control == BarControl::Volume) {
        const double v = std::round(l.volumeFraction(x) * 100.0);
        backend_.setVolume(v);
        if (v > 0 && backend_.status().muted)
            backend_.setMuted(false);
        return;
    }
    drag_->targetS = l.seekFraction(x) * backend_.status().durationS;
    const double now = clock_.nowMs();
    if (final || now - drag_->lastSeekMs >= kDragSeekEveryMs) {
        backend_.seek(drag_->targetS, VideoBackend::SeekMode::Absolute, true);
        drag_->lastSeekMs = now;
        drag_->pending = false;
    } else {
        drag_->pending = true;
    }
}

bool ControlBar::pointerDown(int finger, double x, double y)
{
    const BarLayout l = layout();
    const BarControl c = l.hit(x, y, shown_);
    if (c == BarControl::None)
        return false;
    touched();
    if (!shown_) {
        shown_ = true;
        return true;
    }
    switch (c) {
    case BarControl::Picture:
        shown_ = false;
        break;
    case BarControl::Bar:
        break;
    case BarControl::Seek:
    case BarControl::Volume:
        if (!backend_.status().loaded)
            break;
        drag_ = Drag{finger, c, 0, clock_.nowMs() - kDragSeekEveryMs, false};
        dragTo(x, false);
        break;
    default:
        pressed_[finger] = c;
        break;
    }
    return true;
}

bool ControlBar::pointerMove(int finger, double x, double)
{
    if (!drag_ || drag_->finger != finger)
        return false;
    touched();
    dragTo(x, false);
    return true;
}

bool ControlBar::pointerUp(int finger, double x, double y)
{
    if (drag_ && drag_->finger == finger) {
        touched();
        dragTo(x, true);
        drag_.reset();
        return true;
    }
    auto it = pressed_.find(finger);
    if (it == pressed_.end())
        return area().contains(x, y);
    const BarControl c = it->second;
    pressed_.erase(it);
    touched();
    if (layout().hit(x, y, shown_) == c)
        act(c);
    return true;
}

bool ControlBar::key(std::string_view name)
{
    std::string k(name);
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    if (k == "SPACE")
        act(BarControl::PlayPause);
    else if (k == "LEFT")
        backend_.seek(-kKeySeekS, VideoBackend::SeekMode::Relative, true);
    else if (k == "RIGHT")
        backend_.seek(kKeySeekS, VideoBackend::SeekMode::Relative, true);
    else if (k == "M")
        act(BarControl::Mute);
    else if (k == "C")
        act(BarControl::Captions);
    else if (k == "F")
        act(BarControl::FullScreen);
    else
        return false;
    shown_ = true;
    touched();
    return true;
}
