#include "audio/listen/listener.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {
// A roll of the tamborin shakes its jingles for this long: its shakes are one stroke.
constexpr double kSerSeconds = 0.55;
// Inside a roll, its shakes follow one another closer than this; a jingle struck anew comes after a
// longer quiet, or stands out stronger than the roll's own start.
constexpr double kShakeGapSeconds = 0.15;
// A roll swells over its first fifth of a second and then holds: after that a jingle struck over it
// sounds this much louder (energy) than its loudest shake so far.
constexpr double kSwellSeconds = 0.2, kLouder = 2.5;
// After a quiet spell in a roll, an onset this much weaker than the roll's start is still one of its shakes.
constexpr double kFaintShare = 0.05;
// A roll struck while the one before still sounds (quieter than that one's loudest shake, within a swell of its
// end) starts masked, its onset weaker than its own shakes: inside it a jingle struck anew stands this much
// stronger than that start.
constexpr double kMaskedStronger = 2.0;
// A roll's shakes are this far apart (its sample read faster or slower), and it has this many.
constexpr double kLeastShakeGapSeconds = 0.045, kMostShakeGapSeconds = 0.09;
constexpr int kShakes = 9;
// The flux's lesser peaks that can be a roll's shakes: their share of the threshold, their slop around the
// period, and the jingles' band over its floor for shakes heard only by the flux's lesser peaks.
constexpr double kShakeShare = 0.5, kShakeSlopSeconds = 0.009, kShakeHigh = 100.0;
// A new roll's first shake lies at least this far into the ring before it.
constexpr double kFirstShakeInRing = 0.3;
// A roll is found at its third shake at the latest.
constexpr int kMostStepsBack = 2;
// A roll heard only by its shakes going on past the ring's end: this many of them.
constexpr std::size_t kFollowShakes = 4;
// A roll dated back lies this far after the stroke reported before it.
constexpr double kLeastGapForBackDating = 0.045;
// A long block is heard in pieces of this many hops: strokes are decided at least this often.
constexpr std::size_t kPieceHops = 8;
// The level watch's memory, and its marks: a frame at full scale, a mean level under -50 dBFS.
constexpr double kWatchSeconds = 2.0;
constexpr float kClip = 0.995f;
constexpr double kQuietEnergy = 1e-5;
// Noisy: a steady level over -50 dBFS that makes up this share of everything heard, the steady level being the
// level that all but the quietest tenth of the watch's 20 ms pieces reach: a noise or a hum fills every piece,
// strokes leave quiet between them.
constexpr double kNoisyShare = 0.15;
constexpr double kPieceSeconds = 0.02;
constexpr double kSteadyShare = 0.1;
}  // namespace

Listener::Listener(double sampleRate, std::span<const int> candidates, const StrokeClassifier& classifier)
    : detector_(sampleRate),
      candidates_(candidates.begin(), candidates.end()),
      classifier_(classifier),
      segment_(StrokeFeatures::segmentFrames(sampleRate)),
      lead_(StrokeFeatures::leadFrames(sampleRate)),
      scratch_(lead_ + segment_)
{
    const int ser = *StrokeSet::find("Ser");
    if (candidates_.empty() || std::find(candidates_.begin(), candidates_.end(), ser) != candidates_.end())
        ser_ = ser;
}

void Listener::process(std::span<const float> input, std::span<const float> reference)
{
    // A long block goes through in short pieces: the sound after an onset is read while the detector still holds it.
    const std::size_t piece = detector_.hop() * kPieceHops;
    if (input.size() > piece) {
        if (!reference.empty() && reference.size() != input.size())
            throw std::invalid_argument("Listener::process: the reference must be as long as the input");
        for (std::size_t at = 0; at < input.size(); at += piece) {
            const std::size_t n = std::min(piece, input.size() - at);
            process(input.subspan(at, n), reference.empty() ? reference : reference.subspan(at, n));
        }
        return;
    }
    detector_.process(input, reference);
    const double a = 1.0 - std::exp(-static_cast<double>(input.size()) / (kWatchSeconds * detector_.sampleRate()));
    double e = 0, clip = 0;
    for (float x : input) {
        e += static_cast<double>(x) * x;
        if (std::abs(x) >= kClip)
            clip += 1;
    }
    if (!input.empty()) {
        energy_ += a * (e / static_cast<double>(input.size()) - energy_);
        clipped_ += a * (clip / static_cast<double>(input.size()) - clipped_);
    }
    watchPieces(input);
    watched_ += static_cast<std::int64_t>(input.size());
    for (const auto& onset : detector_.takeOnsets())
        pending_.push_back(onset);
    decide();
}

void Listener::watchPieces(std::span<const float> input)
{
    const auto pieceFrames = static_cast<std::size_t>(kPieceSeconds * detector_.sampleRate());
    const auto kept = static_cast<std::size_t>(kWatchSeconds / kPieceSeconds);
    for (float x : input) {
        pieceEnergy_ += static_cast<double>(x) * x;
        if (++pieceFrames_ < pieceFrames)
            continue;
        pieces_.push_back(pieceEnergy_ / static_cast<double>(pieceFrames));
        if (pieces_.size() > kept)
            pieces_.pop_front();
        sorted_.assign(pieces_.begin(), pieces_.end());
        const auto low =
            sorted_.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(sorted_.size()) * kSteadyShare);
        std::nth_element(sorted_.begin(), low, sorted_.end());
        steady_ = *low;
        pieceEnergy_ = 0;
        pieceFrames_ = 0;
    }
}

void Listener::decide()
{
    const double rate = detector_.sampleRate();
    while (
        !pending_.empty() && pending_.front().frame + static_cast<std::int64_t>(segment_) <= detector_.framesSeen()) {
        const auto onset = pending_.front();
        if (!held_.valid || held_.onset.frame != onset.frame) {
            // The sound before the onset as far as it was heard (none before the first frame).
            const auto lead =
                static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(lead_), onset.frame));
            const std::span<float> held = std::span<float>(scratch_).subspan(lead_ - lead);
            if (!detector_.copyInput(onset.frame - static_cast<std::int64_t>(lead), held)) {
                pending_.pop_front();
                continue;
            }
            const auto noise = [this](double hz) { return detector_.noiseDensity(hz) + detector_.echoDensity(hz); };
            held_.onset = onset;
            held_.features = StrokeFeatures::compute(held.subspan(lead), held.first(lead), rate, noise);
            held_.choice = classifier_.choose(held_.features, candidates_);
            held_.energy = 0;
            for (float v : held.subspan(lead))
                held_.energy += static_cast<double>(v) * v;
            held_.valid = true;
        }
        const auto& choice = held_.choice;
        // A voice or another sound that is no drum's stroke is not heard as one.
        if (choice.notAStroke) {
            pending_.pop_front();
            continue;
        }
        std::int64_t start = onset.frame;
        if (choice.kind == StrokeSet::Kind::Jingle) {
            // The shakes of a roll that is still sounding are not new strokes. The first sound of a roll is much like
            // a single jingle, so any jingle stroke opens the window; a jingle struck anew inside it still counts.
            const double sinceLast = static_cast<double>(onset.frame - lastOnset_) / rate;
            const double energy = held_.energy;
            const double inRing = static_cast<double>(onset.frame - ringStart_) / rate;
            const bool louder = inRing >= kSwellSeconds && energy > kLouder * ringEnergy_;
            const double stronger = ringMasked_ ? kMaskedStronger * ringStrength_ : ringStrength_;
            const bool shake = sinceLast < kShakeGapSeconds ? onset.strength <= stronger
                                                            : onset.strength < kFaintShare * ringStrength_;
            // A roll dated back to its first shake is known to be one: its shakes fall on its period.
            bool onPeriod = false;
            if (ringGuess_ > 0 && ringPeriod_ > 0) {
                const double d = static_cast<double>(onset.frame - ringStart_);
                const double k = std::round(d / ringPeriod_);
                onPeriod = k >= 1 && k < kShakes && std::abs(d - k * ringPeriod_) <= kShakeSlopSeconds * rate;
            }
            if (inRing < kSerSeconds && (shake || onPeriod) && !louder) {
                lastOnset_ = onset.frame;
                ringEnergy_ = std::max(ringEnergy_, energy);
                ringShakes_.push_back(onset.frame);
                ringPeriod_ = ringPeriod();
                pending_.pop_front();
                continue;
            }
            // A jingle found late in a sounding roll may be a roll heard only from a later shake on, its first
            // shakes drowned by the ring's: what follows tells, its next shake found giving the roll's period.
            double guess = 0;
            if (ringPeriod_ > 0 && inRing >= kFirstShakeInRing && inRing < kSerSeconds + kSwellSeconds &&
                onset.strength < kMaskedStronger * ringStrength_) {
                const auto least = onset.frame + static_cast<std::int64_t>(kLeastShakeGapSeconds * rate);
                const auto most = onset.frame + static_cast<std::int64_t>(kMostShakeGapSeconds * rate);
                const OnsetDetector::Peak* next = nullptr;
                for (const auto& p : detector_.peaks())
                    if (p.frame >= least && p.frame <= most && p.share >= 1.0) {
                        next = &p;
                        break;
                    }
                if (!next && detector_.framesSeen() < most + 2 * static_cast<std::int64_t>(detector_.hop()))
                    break;
                if (next) {
                    guess = static_cast<double>(next->frame - onset.frame);
                    start = firstShake(onset.frame, guess, kMostStepsBack);
                }
            }
            lastOnset_ = onset.frame;
            ringMasked_ = inRing < kSerSeconds + kSwellSeconds && energy < ringEnergy_;
            ringStart_ = start;
            ringStrength_ = onset.strength;
            ringEnergy_ = energy;
            ringShakes_.clear();
            ringGuess_ = start != onset.frame ? guess : 0.0;
            if (start != onset.frame)
                ringShakes_.push_back(onset.frame);
            ringPeriod_ = ringPeriod();
            ringFollowed_ = false;
        } else {
            lastOnset_ = onset.frame;
        }
        // Decided once its sound was read, or, when it waited for what followed (or behind one that did), now.
        auto decidedAt = std::max(onset.decidedAt, onset.frame + static_cast<std::int64_t>(segment_));
        if (start != onset.frame ||
            detector_.framesSeen() - decidedAt > static_cast<std::int64_t>(detector_.hop() * kPieceHops))
            decidedAt = detector_.framesSeen();
        report(start, decidedAt, choice, held_.features);
        pending_.pop_front();
    }
    if (pending_.empty())
        followRing();
}

void Listener::report(std::int64_t frame, std::int64_t decidedAt, const StrokeClassifier::Choice& choice,
    const StrokeFeatures::Values& features)
{
    const double rate = detector_.sampleRate();
    Heard h;
    h.time = static_cast<double>(frame) / rate;
    h.decidedAt = static_cast<double>(decidedAt) / rate;
    h.stroke = choice.stroke;
    h.kind = choice.kind;
    h.features = features;
    heard_.push_back(h);
    lastReported_ = frame;
}

double Listener::ringPeriod() const
{
    // The first shake a period on gives a first guess; every shake found on its multiples refines it.
    const double rate = detector_.sampleRate();
    double guess = ringGuess_;
    for (const auto f : ringShakes_) {
        if (guess > 0)
            break;
        const double d = static_cast<double>(f - ringStart_);
        if (d >= kLeastShakeGapSeconds * rate && d <= kMostShakeGapSeconds * rate) {
            guess = d;
            break;
        }
    }
    if (guess == 0)
        return 0;
    double kd = 0, kk = 0;
    for (const auto f : ringShakes_) {
        const double d = static_cast<double>(f - ringStart_);
        const double k = std::round(d / guess);
        if (k >= 1 && k < kShakes && std::abs(d - k * guess) <= kShakeSlopSeconds * rate) {
            kd += k * d;
            kk += k * k;
        }
    }
    return kk > 0 ? kd / kk : guess;
}

std::int64_t Listener::firstShake(std::int64_t from, double period, int steps) const
{
    const double rate = detector_.sampleRate();
    const double slop = kShakeSlopSeconds * rate;
    const auto earliest = std::max(lastReported_ + static_cast<std::int64_t>(kLeastGapForBackDating * rate),
        ringStart_ + static_cast<std::int64_t>(kFirstShakeInRing * rate));
    std::int64_t at = from;
    for (int step = 0; step < steps; ++step) {
        const double expect = static_cast<double>(at) - period;
        const OnsetDetector::Peak* best = nullptr;
        for (const auto& p : detector_.peaks())
            if (p.share >= kShakeShare && p.high >= kShakeHigh &&
                std::abs(static_cast<double>(p.frame) - expect) <= slop &&
                (!best || std::abs(static_cast<double>(p.frame) - expect) <
                              std::abs(static_cast<double>(best->frame) - expect)))
                best = &p;
        if (!best || best->frame < earliest)
            break;
        // A shake of the ring's own (before its last, which may sound with the new roll's first) ends the walk.
        if (ringPeriod_ > 0) {
            const double k = std::round(static_cast<double>(best->frame - ringStart_) / ringPeriod_);
            if (k < kShakes - 1 && std::abs(static_cast<double>(best->frame - ringStart_) - k * ringPeriod_) <= slop)
                break;
        }
        at = best->frame;
    }
    return at;
}

void Listener::followRing()
{
    // Only past a roll whose shakes were found, nothing heard since, and only as new peaks come.
    if (ringFollowed_ || ser_ < 0 || ringPeriod_ <= 0 || lastReported_ != ringStart_)
        return;
    const auto& peaks = detector_.peaks();
    if (peaks.empty() || peaks.back().frame == lastFollowed_)
        return;
    lastFollowed_ = peaks.back().frame;
    const double rate = detector_.sampleRate();
    const double end = static_cast<double>(ringStart_) + (kShakes - 0.5) * ringPeriod_;
    const std::int64_t now = detector_.framesSeen();
    if (static_cast<double>(now) > end + kSerSeconds * rate) {
        ringFollowed_ = true;
        return;
    }
    // Shakes going on past the ring's end at one period, the jingles' band standing well over its floor.
    const double slop = kShakeSlopSeconds * rate;
    const auto shakeLike = [](const OnsetDetector::Peak& p) { return p.share >= kShakeShare && p.high >= kShakeHigh; };
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const auto& a = peaks[i];
        if (static_cast<double>(a.frame) <= end || !shakeLike(a))
            continue;
        for (std::size_t j = i + 1; j < peaks.size(); ++j) {
            const double gap = static_cast<double>(peaks[j].frame - a.frame);
            if (gap > kMostShakeGapSeconds * rate)
                break;
            if (gap < kLeastShakeGapSeconds * rate || !shakeLike(peaks[j]))
                continue;
            // Each next shake the nearest peak a period on.
            std::array<std::int64_t, kFollowShakes> chain{a.frame, peaks[j].frame};
            std::size_t found = 2;
            while (found < chain.size()) {
                const double expect = static_cast<double>(chain[found - 1]) + gap;
                const OnsetDetector::Peak* best = nullptr;
                for (const auto& p : peaks)
                    if (shakeLike(p) && std::abs(static_cast<double>(p.frame) - expect) <= slop &&
                        (!best || std::abs(static_cast<double>(p.frame) - expect) <
                                      std::abs(static_cast<double>(best->frame) - expect)))
                        best = &p;
                if (!best)
                    break;
                chain[found++] = best->frame;
            }
            if (found < chain.size())
                continue;
            const double period =
                static_cast<double>(chain.back() - chain.front()) / static_cast<double>(chain.size() - 1);
            // A roll struck as the ring ended has its first shake under the ring; one begun after would have been
            // heard.
            const std::int64_t start = firstShake(a.frame, period, kMostStepsBack + 1);
            if (static_cast<double>(start) > end)
                continue;
            StrokeClassifier::Choice choice;
            choice.stroke = ser_;
            choice.kind = StrokeSet::Kind::Jingle;
            report(start, now, choice, StrokeFeatures::Values{});
            lastOnset_ = std::max(lastOnset_, chain.back());
            // Its shakes found later are held against the ring before's start, as a masked roll's.
            ringMasked_ = true;
            ringStart_ = start;
            ringShakes_.assign(chain.begin(), chain.end());
            ringGuess_ = period;
            ringPeriod_ = ringPeriod();
            ringFollowed_ = false;
            return;
        }
    }
}

std::vector<Listener::Heard> Listener::take()
{
    std::vector<Heard> out;
    out.swap(heard_);
    return out;
}

Listener::Hint Listener::hint() const
{
    if (watched_ < static_cast<std::int64_t>(detector_.sampleRate()))
        return Hint::None;
    if (clipped_ > 1e-4)
        return Hint::Clipped;
    if (energy_ < kQuietEnergy)
        return Hint::TooQuiet;
    if (steady_ > kQuietEnergy && steady_ > kNoisyShare * energy_)
        return Hint::Noisy;
    return Hint::None;
}
