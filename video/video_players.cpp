#include "video/video_players.h"

VideoPlayers::VideoPlayers(VideoBackend& backend, const Clock& clock, std::string videoDir)
    : backend_(backend), videoDir_(std::move(videoDir)), bar_(backend, clock)
{
}

void VideoPlayers::setUp(std::string_view screen)
{
    current_ = playerSettingsFor(screen);
    if (!current_)
        return;
    ++setups_[std::string(screen)];
    backend_.load(videoDir_ + "/" + std::string(current_->video), videoDir_ + "/" + current_->captions());
    backend_.setCaptionsVisible(true);
    if (current_->autostart)
        backend_.play();
    bar_.reset(current_->stage);
    lift_ = -1;
    liftCaptions();
    backend_.update();
}

void VideoPlayers::leave()
{
    if (!current_)
        return;
    backend_.close();
    current_ = nullptr;
}

void VideoPlayers::frame()
{
    if (!current_)
        return;
    backend_.update();
    bar_.frame();
    liftCaptions();
}

void VideoPlayers::liftCaptions()
{
    const BarLayout l = bar_.layout();
    const double lift = bar_.shown() ? (l.picture.y + l.picture.h - l.bar.y) / l.picture.h : 0.0;
    if (lift != lift_)
        backend_.setCaptionLift(lift);
    lift_ = lift;
}

bool VideoPlayers::moving() const
{
    // A shown player is redrawn every frame: its pictures arrive from mpv's
    // threads, also after a load or a seek while paused.
    return current_ != nullptr;
}

bool VideoPlayers::working() const { return current_ && backend_.status().error.empty(); }

bool VideoPlayers::pointerDown(int finger, double x, double y)
{
    const bool taken = working() && bar_.pointerDown(finger, x, y);
    if (taken)
        liftCaptions();
    return taken;
}

bool VideoPlayers::pointerMove(int finger, double x, double y) { return working() && bar_.pointerMove(finger, x, y); }

bool VideoPlayers::pointerUp(int finger, double x, double y)
{
    const bool taken = working() && bar_.pointerUp(finger, x, y);
    if (taken)
        liftCaptions();
    return taken;
}

bool VideoPlayers::key(std::string_view name)
{
    const bool taken = working() && bar_.key(name);
    if (taken)
        liftCaptions();
    return taken;
}

int VideoPlayers::setups(std::string_view screen) const
{
    auto it = setups_.find(screen);
    return it == setups_.end() ? 0 : it->second;
}

std::string VideoPlayers::errorMessage() const
{
    if (!current_ || backend_.status().error.empty())
        return "";
    return "This lesson cannot be played (" + std::string(current_->video) + "): " + backend_.status().error;
}
