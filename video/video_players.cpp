/*
 * Runs the one video backend and the one control bar for whichever screen has a player. Everything
 * hangs on current_: setUp points it at the screen's row of settings, leave clears it, and frames,
 * input and queries do next to nothing while it is null. In between, each frame updates the
 * backend, picks up side files that have arrived, then passes the new status on to the bar and the
 * play-along service. The resulting look is compared with the last one, and serial_ goes up when
 * they differ or a new picture came, which tells the loop to redraw.
 */
#include "video/video_players.h"

#include <cmath>
#include <functional>
#include <stdexcept>

VideoPlayers::VideoPlayers(VideoBackend& backend, const Clock& clock, std::string videoDir)
    : backend_(backend), clock_(clock), videoDir_(std::move(videoDir)), bar_(backend, clock)
{
    // The action captures this, so the object must stay at one address while the bar can call it.
    bar_.setPlayAlongAction([this] { togglePlayAlong(); });
}

// The old service is stopped while its pointer is still at hand; handing over the same service
// again leaves it listening. The count goes up here because two services may report equal serials,
// which look() could not tell apart.
void VideoPlayers::setPlayAlong(PlayAlongService* service)
{
    if (playAlong_ && playAlong_ != service)
        playAlong_->stop();
    playAlong_ = service;
    ++serial_;
}

void VideoPlayers::togglePlayAlong()
{
    if (!current_ || !playAlong_)
        return;
    // Waiting counts as listening, so a second press also withdraws an unanswered request. Off and
    // Unavailable both lead to a start, so a press after a failure tries again.
    const auto state = playAlong_->state();
    if (state == PlayAlongService::State::On || state == PlayAlongService::State::Waiting) {
        playAlong_->stop();
        return;
    }
    std::string instrument(current_->video);
    instrument = instrument.substr(0, instrument.rfind('.'));
    if (notes_)
        playAlong_->start(instrument, *notes_);
    else
        playAlong_->start(instrument, std::nullopt);
}

void VideoPlayers::screenEntered(std::string_view screen)
{
    if (lessonsNear(screen))
        backend_.warm();
}

void VideoPlayers::setUp(std::string_view screen)
{
    current_ = playerSettingsFor(screen);
    if (!current_)
        return;
    ++setups_[std::string(screen)];
    // A backend keeps volume, mute, speed and captions from file to file:
    // each entry sets the player's own.
    backend_.load(videoDir_ + "/" + std::string(current_->video));
    backend_.setVolume(current_->volume);
    backend_.setMuted(current_->muted);
    backend_.setSpeed(current_->speed);
    backend_.setCaptionsVisible(current_->captionsOn);
    if (current_->autostart)
        backend_.play();
    bar_.reset(current_->stage);
    captions_ = chapters_ = CaptionTrack{};
    captionsError_.clear();
    // Raised before readSideFiles, which skips a file whose flag is down.
    captionsWaiting_ = chaptersWaiting_ = notesWaiting_ = true;
    notes_.reset();
    if (playAlong_)
        playAlong_->stop();  // every visit starts afresh
    readSideFiles();
    backend_.update();
    commanded();
    ++serial_;
}

// Polled from setUp and then from frame until nothing is waiting. A flag stays up only while the
// backend answers Waiting, so each file is parsed at most once a visit. current_ must not be null
// here.
void VideoPlayers::readSideFiles()
{
    if (captionsWaiting_) {
        const std::string name = current_->captions();
        const SideFile f = backend_.sideFile(videoDir_ + "/" + name);
        captionsWaiting_ = f.state == SideFile::State::Waiting;
        if (f.state == SideFile::State::Read) {
            try {
                captions_ = CaptionTrack::parse(f.text);
            } catch (const std::runtime_error& e) {
                // The parse threw before the assignment, so captions_ is still the empty track set
                // by setUp.
                captionsError_ = "no captions: " + name + " " + e.what();
            }
        }
    }
    if (chaptersWaiting_) {
        const SideFile f = backend_.sideFile(videoDir_ + "/" + current_->chapters());
        chaptersWaiting_ = f.state == SideFile::State::Waiting;
        if (f.state == SideFile::State::Read) {
            try {
                chapters_ = CaptionTrack::parse(f.text);
            } catch (const std::runtime_error&) {
                chapters_ = CaptionTrack{};  // sections are a help, not the lesson: none then
            }
            std::vector<double> starts;
            for (const auto& c : chapters_.cues())
                starts.push_back(c.startS);
            bar_.setSections(std::move(starts));
        }
    }
    if (notesWaiting_) {
        const std::string video(current_->video);
        const SideFile f = backend_.sideFile(videoDir_ + "/" + video.substr(0, video.rfind('.')) + ".notes");
        notesWaiting_ = f.state == SideFile::State::Waiting;
        if (f.state == SideFile::State::Read)
            notes_ = f.text;
    }
}

void VideoPlayers::leave()
{
    if (!current_)
        return;
    if (playAlong_)
        playAlong_->stop();
    backend_.close();
    current_ = nullptr;
    // Without a last look, the next player's first frame counts as a change.
    lastLook_.reset();
    ++serial_;
}

void VideoPlayers::frame()
{
    if (!current_)
        return;
    // Updated first, so that the bar, the service and the look all work from this frame's status.
    backend_.update();
    if (captionsWaiting_ || chaptersWaiting_ || notesWaiting_)
        readSideFiles();
    bar_.frame();
    if (playAlong_) {
        const VideoStatus& s = backend_.status();
        // The position is passed on even when the sound is not as made; a volume of 0 counts as
        // muted.
        playAlong_->frame(s.positionS, s.soundOut && !s.paused && !s.muted && s.volume > 0 && s.speed == 1.0);
    }
    const Look now = look();
    if (backend_.newPicture() || !lastLook_ || !(*lastLook_ == now))
        ++serial_;
    lastLook_ = now;
}

VideoPlayers::Look VideoPlayers::look() const
{
    const VideoStatus& s = backend_.status();
    const BarLayout l = bar_.layout();
    const double pos = bar_.shownPositionS();
    // The duration can be 0, for which the fill is simply 0.
    const double f = s.durationS > 0 ? std::clamp(pos / s.durationS, 0.0, 1.0) : 0.0;
    // The bar's time and fill count while it shows, the fill by whole stage
    // units, and only while the video stands: while it plays they move on
    // with its pictures, each of which is drawn anyway.
    const bool shown = bar_.shown() && !bar_.playing();
    // The values follow the order of Look's fields. Fractions are rounded so that tiny changes
    // cost no redraw: a position of 12.7 s gives 12, 12.8 s gives 13, and a speed of 1.25 gives
    // 125.
    return Look{bar_.shown(), bar_.fullScreen(), bar_.playing(), bar_.atEnd(), bar_.seeking(), s.loaded, s.buffering,
        s.muted, s.captionsVisible, bar_.hintShown(), bar_.loop().has_value(), shown ? int(pos + 0.25) : -1,
        int(s.durationS + 0.25), s.captionsVisible ? captions_.indexAt(s.positionS) : -1, int(bar_.held()),
        playAlong_ ? playAlong_->serial() : 0, shown ? std::lround(f * l.seekTrack.w) : -1, std::lround(s.volume),
        std::lround(s.cacheFill * 100), std::lround(s.speed * 100), std::hash<std::string>{}(s.error)};
}

std::string VideoPlayers::captionNow() const
{
    const VideoStatus& s = backend_.status();
    if (!current_ || !s.captionsVisible || !s.loaded)
        return "";
    const int i = captions_.indexAt(s.positionS);
    return i < 0 ? "" : captions_.cues()[std::size_t(i)].text;
}

void VideoPlayers::commanded() { commandedMs_ = clock_.nowMs(); }

bool VideoPlayers::moving() const
{
    if (!current_)
        return false;
    const VideoStatus& s = backend_.status();
    // A file that failed no longer counts as opening; otherwise the loop would look at every frame
    // for as long as the error stood.
    const bool opening = !s.loaded && s.error.empty();
    // Playing along, the microphone is read every frame (and a prompt's answer looked for), paused or not.
    const bool listening = playAlong_ && (playAlong_->state() == PlayAlongService::State::On ||
                                             playAlong_->state() == PlayAlongService::State::Waiting);
    // A command at 5000 ms keeps this true up to, but not including, 6000 ms.
    return bar_.playing() || opening || s.buffering || clock_.nowMs() - commandedMs_ < kSettleMs || bar_.hintShown() ||
           listening;
}

bool VideoPlayers::working() const { return current_ && backend_.status().error.empty(); }

bool VideoPlayers::pointerDown(int finger, double x, double y)
{
    const bool taken = working() && bar_.pointerDown(finger, x, y);
    if (taken)
        commanded();
    return taken;
}

bool VideoPlayers::pointerMove(int finger, double x, double y)
{
    if (!working())
        return false;
    // A move can show or hide the bar without being taken, and that too must keep the loop
    // drawing, so the state is noted before the bar sees the move.
    const bool wasShown = bar_.shown();
    const bool taken = bar_.pointerMove(finger, x, y);
    if (taken || bar_.shown() != wasShown)
        commanded();
    return taken;
}

bool VideoPlayers::pointerUp(int finger, double x, double y)
{
    const bool taken = working() && bar_.pointerUp(finger, x, y);
    if (taken)
        commanded();
    return taken;
}

bool VideoPlayers::key(std::string_view name)
{
    const bool taken = working() && bar_.key(name);
    if (taken)
        commanded();
    return taken;
}

int VideoPlayers::setups(std::string_view screen) const
{
    // Looked up with find, so that asking about a screen never adds an entry for it.
    auto it = setups_.find(screen);
    return it == setups_.end() ? 0 : it->second;
}

std::string VideoPlayers::errorMessage() const
{
    if (!current_ || backend_.status().error.empty())
        return "";
    return "This lesson cannot be played (" + std::string(current_->video) + "): " + backend_.status().error;
}
