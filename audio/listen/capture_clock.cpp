#include "audio/listen/capture_clock.h"

#include <algorithm>

namespace {
// How long the anchor takes the latest of the reads: long enough for a few fresh ones, short enough that a device a
// little off real time (1 %) drifts a few ms over it.
constexpr double kSettleS = 0.25;
// How long back a read is compared with those before it.
constexpr double kWindowS = 0.5;
// How far a read may put its frames off the latest of the half second before: a display frame and a video frame
// of staleness at 30 per second, with a margin. Further is a break.
constexpr double kBreakS = 0.08;
}  // namespace

CaptureClock::CaptureClock(double rate) : rate_(rate) {}

void CaptureClock::restart()
{
    anchored_ = false;
    recent_.clear();
}

double CaptureClock::stamp(double positionS, double heardAgoS, std::size_t count)
{
    const double deviceS = static_cast<double>(frames_) / rate_;
    const double lead = positionS - heardAgoS - static_cast<double>(count) / rate_ - deviceS;
    const bool moved = read_ && positionS != lastPositionS_;
    read_ = true;
    lastPositionS_ = positionS;
    frames_ += static_cast<std::int64_t>(count);
    if (anchored_) {
        const double latest = std::max_element(recent_.begin(), recent_.end(), [](const Read& a, const Read& b) {
            return a.lead < b.lead;
        })->lead;
        if (lead < latest - kBreakS || (moved && lead > latest + kBreakS))
            restart();
    }
    if (moved) {
        if (!anchored_) {
            anchored_ = true;
            lead_ = lead;
            settledAt_ = frames_ + static_cast<std::int64_t>(kSettleS * rate_);
            ++anchors_;
        } else if (frames_ <= settledAt_) {
            lead_ = std::max(lead_, lead);
        }
        recent_.push_back({frames_, lead});
        while (static_cast<double>(frames_ - recent_.front().frame) > kWindowS * rate_)
            recent_.pop_front();
    }
    return (anchored_ ? lead_ : lead) + deviceS;
}
