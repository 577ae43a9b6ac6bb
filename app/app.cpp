#include "app/app.h"

#include <algorithm>

#include "pads/play_pad.h"

App::App(Clock& clock, const Artwork& artwork, const AssetCatalogue& assets, Audio& audio)
    : clock_(clock), artwork_(artwork), assets_(assets), audio_(audio), shell_(*this)
{
}

App::~App()
{
    if (video_)
        video_->setPlayAlong(nullptr);
}

void App::setVideoHost(VideoHost* host)
{
    if (video_)
        video_->setPlayAlong(nullptr);
    video_ = host;
    if (video_)
        video_->setPlayAlong(&playAlong_);
}

// ---- [SECTION] Time ------------------------------------------------------

long App::advanceTo(double t)
{
    long frames = 0;
    while (!quit_) {
        const double frameAt = nextFrameMs();
        const std::optional<double> timerAt = scheduler_.nextDue();
        if (timerAt && *timerAt <= t && *timerAt <= frameAt) {
            clock_.syncTo(*timerAt);
            scheduler_.runNextDue(*timerAt);
        } else if (frameAt <= t) {
            clock_.syncTo(frameAt);
            frame();
            ++frames;
        } else {
            break;
        }
    }
    clock_.syncTo(t);
    return frames;
}

void App::runFrames(long n)
{
    for (long i = 0; i < n && !quit_; ++i)
        advanceTo(nextFrameMs());
}

void App::dropFramesBefore(double t)
{
    while (frameTimeMs(framesRun_ + 2) <= t)
        ++framesRun_;
}

void App::frame()
{
    ++framesRun_;
    if (introFrame_ <= kIntroFrames) {
        // The intro shows its frames one per display frame, then hands over
        // to the main menu once; it is never shown again.
        ++introFrame_;
        if (introFrame_ == kIntroFrames) {
            ++introFrame_;
            shell_.showScreen("MainMenu");
        }
        return;
    }
    if (levels_)
        levels_->frame();
    if (video_)
        video_->frame();
}

std::optional<int> App::introFrame() const
{
    if (introFrame_ > kIntroFrames)
        return std::nullopt;
    return std::max(introFrame_, 1);
}

std::string_view App::currentScreen() const
{
    const ScreenDef* s = shell_.current();
    return s ? s->name : std::string_view();
}

std::vector<std::string_view> App::buttonRoles(std::string_view screen) const
{
    std::vector<std::string_view> roles;
    if (const ScreenDef* s = ScreenMap::find(screen))
        for (const auto& b : s->buttons)
            roles.push_back(b.role);
    return roles;
}

const CatchLevel* App::levelIn(const Container& container) const
{
    return levels_ ? levels_->levelIn(container) : nullptr;
}

// ---- [SECTION] Input -----------------------------------------------------

std::vector<std::string> App::picturesOneTapAway() const
{
    const ScreenDef* here = shell_.current();
    if (!here)
        return {};
    std::vector<std::string_view> next;
    for (const ButtonDef& b : here->buttons)
        if (b.kind == ActionKind::Show)
            next.push_back(b.arg);
    if (!here->backTarget.empty())
        next.push_back(here->backTarget);
    std::vector<std::string> names;
    for (std::string_view screen : next)
        for (std::string& n : artwork_.picturesOf(screen))
            if (std::find(names.begin(), names.end(), n) == names.end())
                names.push_back(std::move(n));
    return names;
}

std::optional<Rect> App::buttonRect(std::string_view role) const
{
    const ScreenDef* s = shell_.current();
    if (!s)
        return std::nullopt;
    const Artwork::Screen* art = artwork_.screen(s->name);
    if (!art)
        return std::nullopt;
    auto it = art->buttons.find(role);
    if (it == art->buttons.end())
        return std::nullopt;
    return it->second.box;
}

std::optional<std::string> App::buttonAt(double x, double y) const
{
    const ScreenDef* s = shell_.current();
    if (!s)
        return std::nullopt;
    // Later buttons are drawn above earlier ones.
    for (auto it = s->buttons.rbegin(); it != s->buttons.rend(); ++it) {
        const auto r = buttonRect(it->role);
        if (r && r->contains(x, y))
            return std::string(it->role);
    }
    return std::nullopt;
}

namespace {
// The catcher follows the pointer only across the stage: a touch in the
// letterbox bars beside it reads as the stage's edge.
double onStage(double x) { return std::clamp(x, 0.0, kStageWidth); }
}  // namespace

void App::pointerDown(int finger, double x, double y)
{
    if (quit_)
        return;
    fingersAt_[finger] = {x, y};
    if (finger == 0)
        mouseAt_.reset();
    if (video_ && shell_.current() && shell_.current()->videoPlayer && video_->pointerDown(finger, x, y))
        return;
    pointerX_ = onStage(x);  // the pointer is where the latest touch is, whichever finger made it
    const auto role = buttonAt(x, y);
    if (!role)
        return;
    const ButtonDef* b = ScreenMap::findButton(*shell_.current(), *role);
    if (b->kind == ActionKind::Play) {
        // A drum is struck, not released: pads sound on touch-down.
        shell_.activate(*role);
        return;
    }
    presses_[finger] = {*role, shell_.entries()};
}

void App::pointerMove(int finger, double x, double y)
{
    if (auto it = fingersAt_.find(finger); it != fingersAt_.end())
        it->second = {x, y};
    else if (finger == 0)
        mouseAt_ = Spot{x, y};  // the mouse moving with no button held
    if (video_ && shell_.current() && shell_.current()->videoPlayer && video_->pointerMove(finger, x, y))
        return;
    pointerX_ = onStage(x);
}

void App::pointerUp(int finger, double x, double y)
{
    fingersAt_.erase(finger);
    if (finger == 0)
        mouseAt_ = Spot{x, y};
    if (video_ && shell_.current() && shell_.current()->videoPlayer && video_->pointerUp(finger, x, y))
        return;
    auto it = presses_.find(finger);
    if (it == presses_.end() || quit_)
        return;
    const Press press = it->second;
    presses_.erase(it);
    // A navigation button fires on release inside the same button, on the
    // screen entry it was pressed on.
    if (press.entry != shell_.entries())
        return;
    const auto r = buttonRect(press.role);
    if (r && r->contains(x, y))
        shell_.activate(press.role);
}

void App::pointerLeft() { mouseAt_.reset(); }

App::ButtonFeel App::buttonFeel(std::string_view role) const
{
    const auto r = buttonRect(role);
    if (!r)
        return ButtonFeel::Idle;
    for (const auto& [finger, press] : presses_) {
        auto at = fingersAt_.find(finger);
        if (press.role == role && press.entry == shell_.entries() && at != fingersAt_.end() &&
            r->contains(at->second.x, at->second.y))
            return ButtonFeel::Pressed;
    }
    if (mouseAt_ && buttonAt(mouseAt_->x, mouseAt_->y) == role)
        return ButtonFeel::Hovered;
    return ButtonFeel::Idle;
}

bool App::tapRole(std::string_view role)
{
    if (quit_ || !shell_.current() || !ScreenMap::findButton(*shell_.current(), role))
        return false;
    shell_.activate(role);
    return true;
}

bool App::backKey()
{
    if (quit_)
        return true;
    const bool consumed = shell_.onBackKey();
    if (!consumed)
        quit_ = true;  // the platform's default: the app ends
    return consumed;
}

bool App::keyDown(std::string_view name)
{
    if (quit_ || !video_ || !shell_.current() || !shell_.current()->videoPlayer)
        return false;
    return video_->key(name);
}

bool App::animating() const
{
    if (introFrame() || (levels_ && levels_->running()))
        return true;
    for (const auto& [role, at] : padStruck_)
        if (clock_.nowMs() - at < kPadPressMs)
            return true;
    return false;
}

std::optional<double> App::padStruckAt(std::string_view role) const
{
    auto it = padStruck_.find(role);
    if (it == padStruck_.end())
        return std::nullopt;
    return it->second;
}

// ---- [SECTION] Shell hooks -----------------------------------------------

void App::leaveScreen(const ScreenDef& screen)
{
    presses_.clear();
    padStruck_.clear();
    if (!screen.level.empty() && levels_)
        levels_->endLevels();
    if (screen.videoPlayer && video_)
        video_->leave();
}

void App::enteredScreen(const ScreenDef& screen)
{
    if (video_)
        video_->screenEntered(screen.name);
    if (!levels_)
        return;
    // The songs of this screen's level and of the levels one tap away start
    // coming from the disk now, so a level's first buffers never wait for it.
    // The system is asked once per screen and run: entered again, the songs
    // are in memory or on their way, and a menu switch costs no system call.
    const auto& all = ScreenMap::all();
    if (&screen >= all.data() && &screen < all.data() + all.size()) {
        const std::size_t index = std::size_t(&screen - all.data());
        if (readAheadAsked_[index])
            return;
        readAheadAsked_[index] = true;
    }
    if (!screen.level.empty())
        levels_->prepareLevel(screen.level);
    for (const ButtonDef& b : screen.buttons)
        if (b.kind == ActionKind::Show)
            if (const ScreenDef* next = ScreenMap::find(b.arg); next && !next->level.empty())
                levels_->prepareLevel(next->level);
}

void App::setUpVideoPlayer(const ScreenDef& screen)
{
    if (video_)
        video_->setUp(screen.name);
}

void App::createLevel(std::string_view levelId)
{
    if (levels_)
        levels_->createLevel(levelId);
}

void App::playPad(std::string_view sound)
{
    padStruck_[std::string(sound)] = clock_.nowMs();
    ::playPad(assets_, sound);
}
