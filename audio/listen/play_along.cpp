#include "audio/listen/play_along.h"

#include <algorithm>

namespace {
// A pass is judged this long after its end: the judge's reach, a stroke's decision and a margin.
constexpr double kAfterPassS = TimingJudge::kTolerance + 0.06;
// The longest a pass's judgement waits, past that, for the sound that covers it to be heard: a capture that comes
// late against the lesson's clock (its device a little slow, its queues long) is waited for, one that stopped is not.
constexpr double kLongestWaitS = 1.0;
// A step back in the lesson's time larger than this is a seek.
constexpr double kSeekBackS = 0.25;
// The blocks' stamps kept: longer than the onset detector's lag and the classifier's look.
constexpr std::size_t kBlocksKept = 512;
// The stamps over which the least stale is taken, and the most that a stamp may be stale: a display frame and a
// video frame at 30 per second, with a margin. A stamp further behind is a pause or a seek back.
constexpr double kStampWindowS = 0.5;
constexpr double kMostStaleS = 0.08;
}  // namespace

PlayAlong::PlayAlong(std::vector<LessonPasses::Pass> passes, std::span<const int> candidates, double rate,
    std::optional<double> latency)
    : passes_(std::move(passes)),
      listener_(rate, candidates),
      latency_(latency),
      rate_(rate),
      done_(passes_.size(), false)
{
}

double PlayAlong::lessonTimeAt(double stampS)
{
    const double lead = stampS - static_cast<double>(frames_) / rate_;
    if (!stamps_.empty()) {
        const double best = std::max_element(stamps_.begin(), stamps_.end(), [](const Stamp& a, const Stamp& b) {
            return a.lead < b.lead;
        })->lead;
        if (lead < best - kMostStaleS)
            stamps_.clear();
    }
    stamps_.push_back({frames_, lead});
    while (static_cast<double>(frames_ - stamps_.front().frame) > kStampWindowS * rate_)
        stamps_.pop_front();
    const double best = std::max_element(stamps_.begin(), stamps_.end(), [](const Stamp& a, const Stamp& b) {
        return a.lead < b.lead;
    })->lead;
    return static_cast<double>(frames_) / rate_ + best;
}

void PlayAlong::hear(std::span<const float> input, double lessonTimeS, std::span<const float> reference)
{
    blocks_.push_back({frames_, lessonTimeAt(lessonTimeS)});
    if (blocks_.size() > kBlocksKept)
        blocks_.pop_front();
    listener_.process(input, reference);
    frames_ += static_cast<std::int64_t>(input.size());
    heardUntil_ = blocks_.back().lessonTimeS + static_cast<double>(input.size()) / rate_;
    for (const auto& h : listener_.take()) {
        const auto frame = static_cast<std::int64_t>(h.time * rate_ + 0.5);
        // The stamp of the block the stroke began in.
        auto it = std::upper_bound(blocks_.begin(), blocks_.end(), frame,
            [](std::int64_t f, const Block& b) { return f < b.frame; });
        if (it == blocks_.begin())
            continue;  // older than every stamp kept
        --it;
        heard_.push_back({it->lessonTimeS + static_cast<double>(frame - it->frame) / rate_, h.stroke});
    }
}

void PlayAlong::update(double lessonTimeS)
{
    if (lessonTimeS < lastTimeS_ - kSeekBackS) {
        std::erase_if(heard_, [&](const TimingJudge::Onset& o) { return o.time >= lessonTimeS; });
        for (std::size_t i = 0; i < passes_.size(); ++i)
            if (passes_[i].end > lessonTimeS)
                done_[i] = false;
        std::erase_if(judged_, [&](const Judged& j) { return j.pass.end > lessonTimeS; });
    }
    lastTimeS_ = lessonTimeS;
    std::sort(heard_.begin(), heard_.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        const auto& pass = passes_[i];
        if (done_[i] || lessonTimeS < pass.end + kAfterPassS)
            continue;
        if (heardUntil_ < pass.end + kAfterPassS && lessonTimeS < pass.end + kAfterPassS + kLongestWaitS)
            continue;  // the sound over the pass's end is still on its way
        const double reach = latency_ ? TimingJudge::kTolerance + 0.15 : TimingJudge::kLongestDelay + 0.15;
        std::vector<TimingJudge::Onset> near;
        for (const auto& o : heard_)
            if (o.time >= pass.start - TimingJudge::kTolerance && o.time < pass.end + reach)
                near.push_back(o);
        // A stroke heard before the next pass's first note belongs to that pass, not this one.
        if (i + 1 < passes_.size() && !passes_[i + 1].notes.empty())
            std::erase_if(near, [&](const auto& o) {
                return o.time >= passes_[i + 1].notes.front().time - TimingJudge::kTolerance + latency_.value_or(0.0);
            });
        judged_.push_back({pass, TimingJudge::judge(pass.notes, near, latency_)});
        done_[i] = true;
    }
    std::sort(judged_.begin(), judged_.end(),
        [](const Judged& a, const Judged& b) { return a.pass.start < b.pass.start; });
}
