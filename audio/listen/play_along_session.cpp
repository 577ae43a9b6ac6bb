#include "audio/listen/play_along_session.h"

#include <algorithm>
#include <cmath>

namespace {
// The blocks the listener hears, as the capture devices deliver them.
constexpr std::size_t kBlock = 128;
// What one read takes at most; a frame's worth is far less.
constexpr std::size_t kReadFrames = 4096;
// The reference's lead over the stamps, and how far a stamp may stray from it before it starts afresh.
constexpr double kReferenceLeadS = 0.05;
constexpr double kReferenceStrayS = 0.08;
// A longer delay than this from the microphone's side is a fault of its clock, not a delay.
constexpr double kLongestDelayS = 0.5;
}  // namespace

PlayAlongSession::PlayAlongSession(Microphone& mic) : mic_(mic) {}

bool PlayAlongSession::start(std::vector<LessonPasses::Pass> passes, std::span<const int> candidates,
    std::optional<double> latency, const LessonReference* reference)
{
    stop();
    if (!mic_.open()) {
        unavailable_ = mic_.error().empty() ? std::string("No microphone") : mic_.error();
        return false;
    }
    unavailable_.clear();
    clock_ = CaptureClock(Microphone::kRate);
    dropped_ = mic_.dropped();
    reference_ = reference;
    referenceAt_.reset();
    along_ = std::make_unique<PlayAlong>(std::move(passes), candidates, Microphone::kRate, latency);
    return true;
}

void PlayAlongSession::frame(double positionS, bool asMade)
{
    if (!along_ || mic_.pending())
        return;
    if (!mic_.error().empty()) {
        // The learner's answer came, and it was no.
        unavailable_ = mic_.error();
        stop();
        return;
    }
    captured_.clear();
    chunk_.resize(kReadFrames);
    for (;;) {
        const std::size_t n = mic_.read(chunk_);
        captured_.insert(captured_.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(n));
        if (n < chunk_.size())
            break;
    }
    const std::span<const float> all(captured_);
    const double rate = Microphone::kRate;
    if (mic_.dropped() != dropped_) {
        // Frames were lost: the device's count no longer tells the time of those after them.
        dropped_ = mic_.dropped();
        clock_.restart();
    }
    // The newest frame came some time before this read: the platform's buffers and queues on the way.
    const double heardAgo = all.empty() ? 0.0 : std::clamp(mic_.delayS(), 0.0, kLongestDelayS);
    const double first = all.empty() ? 0.0 : clock_.stamp(positionS, heardAgo, all.size());
    for (std::size_t at = 0; at < all.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, all.size() - at);
        const double stamp = first + static_cast<double>(at) / rate;
        if (!reference_ || !asMade) {
            referenceAt_.reset();
            along_->hear(all.subspan(at, n), stamp);
            continue;
        }
        if (!referenceAt_ || std::abs(*referenceAt_ - (stamp + kReferenceLeadS)) > kReferenceStrayS)
            referenceAt_ = stamp + kReferenceLeadS;
        played_.resize(n);
        reference_->render(*referenceAt_, played_);
        *referenceAt_ += static_cast<double>(n) / rate;
        along_->hear(all.subspan(at, n), stamp, played_);
    }
    along_->update(positionS);
}

void PlayAlongSession::stop()
{
    if (along_)
        mic_.close();
    along_.reset();
    reference_ = nullptr;
    referenceAt_.reset();
}
