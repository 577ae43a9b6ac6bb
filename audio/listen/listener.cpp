#include "audio/listen/listener.h"

#include <algorithm>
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
}

void Listener::process(std::span<const float> input, std::span<const float> reference)
{
    // A long block goes through in short pieces: the sound after an onset is read while the detector still holds it.
    const std::size_t piece = detector_.hop() * 8;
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
        pending_.pop_front();
        // The sound before the onset as far as it was heard (none before the first frame).
        const auto lead =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(lead_), onset.frame));
        const std::span<float> held = std::span<float>(scratch_).subspan(lead_ - lead);
        if (!detector_.copyInput(onset.frame - static_cast<std::int64_t>(lead), held))
            continue;
        const auto noise = [this](double hz) { return detector_.noiseDensity(hz) + detector_.echoDensity(hz); };
        const auto features = StrokeFeatures::compute(held.subspan(lead), held.first(lead), rate, noise);
        const auto choice = classifier_.choose(features, candidates_);
        // A voice or another sound that is no drum's stroke is not heard as one.
        if (choice.notAStroke)
            continue;
        // The shakes of a roll that is still sounding are not new strokes. The first sound of a roll is much like
        // a single jingle, so any jingle stroke opens the window; a jingle struck anew inside it still counts.
        const double sinceLast = static_cast<double>(onset.frame - lastOnset_) / rate;
        lastOnset_ = onset.frame;
        if (choice.kind == StrokeSet::Kind::Jingle) {
            double energy = 0;
            for (float v : held.subspan(lead))
                energy += static_cast<double>(v) * v;
            const double inRing = static_cast<double>(onset.frame - ringStart_) / rate;
            const bool louder = inRing >= kSwellSeconds && energy > kLouder * ringEnergy_;
            const double stronger = ringMasked_ ? kMaskedStronger * ringStrength_ : ringStrength_;
            const bool shake = sinceLast < kShakeGapSeconds ? onset.strength <= stronger
                                                            : onset.strength < kFaintShare * ringStrength_;
            if (inRing < kSerSeconds && shake && !louder) {
                ringEnergy_ = std::max(ringEnergy_, energy);
                continue;
            }
            ringMasked_ = inRing < kSerSeconds + kSwellSeconds && energy < ringEnergy_;
            ringStart_ = onset.frame;
            ringStrength_ = onset.strength;
            ringEnergy_ = energy;
        }
        Heard h;
        h.time = static_cast<double>(onset.frame) / rate;
        h.decidedAt =
            static_cast<double>(std::max(onset.decidedAt, onset.frame + static_cast<std::int64_t>(segment_))) / rate;
        h.stroke = choice.stroke;
        h.kind = choice.kind;
        h.features = features;
        heard_.push_back(h);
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
