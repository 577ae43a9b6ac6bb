#include "audio/listen/onset_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Frames are about 10.7 ms long and 2.7 ms apart at any rate.
constexpr double kFrameSeconds = 512.0 / 48000.0;
constexpr double kHopSeconds = 128.0 / 48000.0;
// The band the flux sums: below it is rumble, above it little but hiss.
constexpr double kLowHz = 40.0, kHighHz = 16000.0;
// A bin counts once it stands this far over its floor (power ratio).
constexpr double kGate = 4.0;
// The floor falls quickly to a quieter bin and rises about 4 dB a second.
constexpr double kFloorFall = 0.1;
constexpr double kFloorRiseDbPerSecond = 4.0;
// The threshold: the flux's recent mean, a few of its deviations, a least step.
constexpr double kThresholdSeconds = 0.25;
constexpr double kDeviations = 2.5;
constexpr double kLeastFlux = 0.05;
// Strokes closer than this are one stroke.
constexpr double kLeastGapSeconds = 0.045;
// The echo path: delays up to this, a tail that falls 60 dB in this long, a margin over the expected echo.
constexpr double kLongestEchoSeconds = 0.32;
constexpr double kEchoTailT60 = 0.45;
constexpr double kEchoMargin = 2.0;
// Placing an onset: sub-blocks of 1 ms, the rise that marks the start.
constexpr double kPlaceBlockSeconds = 0.001;
constexpr double kPlaceRise = 0.15;
// The held input: enough for the analysis frame, the placing and the classifier's look after the onset.
constexpr double kHeldSeconds = 0.2;
// The least floor a bin has: about 100 dB under a full-scale tone's bin, over 16-bit rounding noise.
constexpr double kLeastPower = 1e-6;
// A bin this far (70 dB) under the frame's loudest counts for nothing: a window's far sidelobes.
constexpr double kSpread = 1e-7;
// The first frames only learn the floors.
constexpr double kWarmUpSeconds = 0.1;
constexpr int kBands = 8;
// The flux's lesser peaks kept: from this share of the threshold, for this long; the jingles' band from this.
constexpr double kPeakShare = 0.5;
constexpr double kPeaksKeptSeconds = 1.2;
constexpr double kHighHzFrom = 3000.0;

std::size_t powerOfTwoAtLeast(double x)
{
    std::size_t n = 2;
    while (static_cast<double>(n) < x)
        n <<= 1;
    return n;
}

int bandOf(double hz)
{
    int b = static_cast<int>(std::floor(std::log2(std::max(hz, 62.5) / 62.5)));
    return std::clamp(b, 0, kBands - 1);
}

}  // namespace

OnsetDetector::OnsetDetector(double sampleRate)
    : rate_(sampleRate),
      hop_(static_cast<std::size_t>(std::lround(sampleRate * kHopSeconds))),
      n_(powerOfTwoAtLeast(sampleRate * kFrameSeconds * 0.999)),
      bins_(n_ / 2),
      firstBin_(0),
      lastBin_(0),
      fft_(sampleRate >= 16000.0 && sampleRate <= 192000.0 ? n_ : 2),
      ringMask_(powerOfTwoAtLeast(sampleRate * kHeldSeconds) - 1),
      echoDelay_(sampleRate >= 16000.0 && sampleRate <= 192000.0 ? sampleRate : 48000.0, kLongestEchoSeconds)
{
    if (!(sampleRate >= 16000.0 && sampleRate <= 192000.0))
        throw std::invalid_argument("OnsetDetector: the sample rate must be from 16000 to 192000");
    window_.resize(n_);
    for (std::size_t i = 0; i < n_; ++i) {
        window_[i] =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(n_));
        windowEnergy_ += window_[i] * window_[i];
    }
    const double binHz = rate_ / static_cast<double>(n_);
    firstBin_ = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(kLowHz / binHz)));
    lastBin_ = std::min(bins_ - 1, static_cast<std::size_t>(std::floor(std::min(kHighHz, rate_ * 0.45) / binHz)));
    highBin_ = std::min(lastBin_, static_cast<std::size_t>(std::ceil(kHighHzFrom / binHz)));
    ring_.assign(ringMask_ + 1, 0.0f);
    refRing_.assign(ringMask_ + 1, 0.0f);
    scratch_.resize(n_);
    placeEnergy_.reserve(
        static_cast<std::size_t>(n_ + 3 * hop_) /
            std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(rate_ * kPlaceBlockSeconds))) +
        2);
    power_.assign(bins_, 0.0);
    refPower_.assign(bins_, 0.0);
    floor_.assign(bins_, -1.0);  // unset until the first frame
    echo_.assign(bins_, 0.0);
    level_.assign(bins_, 0.0);
    prevLevel_.assign(bins_, 0.0);
    prevLevel2_.assign(bins_, 0.0);
    const auto lags = static_cast<std::size_t>(std::ceil(kLongestEchoSeconds / kHopSeconds)) + 2;
    refHistory_.assign(lags, std::vector<double>(bins_, 0.0));
    bandGain_.assign(kBands, 1.0);
}

void OnsetDetector::process(std::span<const float> input, std::span<const float> reference)
{
    if (!reference.empty() && reference.size() != input.size())
        throw std::invalid_argument("OnsetDetector::process: the reference must be as long as the input");
    if (!reference.empty())
        haveReference_ = true;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto at = static_cast<std::size_t>(seen_) & ringMask_;
        ring_[at] = input[i];
        refRing_[at] = reference.empty() ? 0.0f : reference[i];
        if (haveReference_)
            echoDelay_.push(input[i], refRing_[at]);
        ++seen_;
        if (++sinceHop_ == hop_) {
            sinceHop_ = 0;
            if (seen_ >= static_cast<std::int64_t>(n_))
                analyse();
        }
    }
}

std::vector<OnsetDetector::Onset> OnsetDetector::takeOnsets()
{
    std::vector<Onset> out;
    out.swap(found_);
    return out;
}

bool OnsetDetector::copyInput(std::int64_t start, std::span<float> out) const
{
    const auto held = static_cast<std::int64_t>(ringMask_ + 1);
    const auto end = start + static_cast<std::int64_t>(out.size());
    if (start < 0 || end > seen_ || start < seen_ - held)
        return false;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = ring_[static_cast<std::size_t>(start + static_cast<std::int64_t>(i)) & ringMask_];
    return true;
}

double OnsetDetector::noiseDensity(double hz) const
{
    const auto k = std::min(bins_ - 1, static_cast<std::size_t>(std::lround(hz * static_cast<double>(n_) / rate_)));
    return std::max(floor_[k], 0.0) / windowEnergy_;
}

double OnsetDetector::noisePower() const
{
    // Parseval over the two-sided spectrum of one windowed frame.
    double sum = 0;
    for (std::size_t k = firstBin_; k <= lastBin_; ++k)
        sum += std::max(floor_[k], 0.0);
    return 2.0 * sum / (static_cast<double>(n_) * windowEnergy_);
}

double OnsetDetector::echoDensity(double hz) const
{
    const auto k = std::min(bins_ - 1, static_cast<std::size_t>(std::lround(hz * static_cast<double>(n_) / rate_)));
    return echo_[k] / windowEnergy_;
}

std::int64_t OnsetDetector::echoDelay() const
{
    return delayFrames_ < 0 ? -1 : delayFrames_ * static_cast<std::int64_t>(hop_);
}

void OnsetDetector::spectra()
{
    // With a reference, both real frames go through one transform: the input as the real part, the
    // reference as the imaginary, parted again by the transform's symmetry.
    const std::int64_t start = seen_ - static_cast<std::int64_t>(n_);
    for (std::size_t i = 0; i < n_; ++i) {
        const auto at = static_cast<std::size_t>(start + static_cast<std::int64_t>(i)) & ringMask_;
        scratch_[i] = {window_[i] * ring_[at], haveReference_ ? window_[i] * refRing_[at] : 0.0};
    }
    fft_.forward(scratch_);
    for (std::size_t k = 0; k < bins_; ++k) {
        if (!haveReference_) {
            power_[k] = std::norm(scratch_[k]);
            continue;
        }
        const auto z = scratch_[k], w = std::conj(scratch_[(n_ - k) % n_]);
        power_[k] = 0.25 * std::norm(z + w);
        refPower_[k] = 0.25 * std::norm(z - w);
    }
}

void OnsetDetector::analyse()
{
    spectra();
    const auto warmUp = static_cast<std::int64_t>(kWarmUpSeconds / kHopSeconds);
    if (floor_[0] < 0)
        floor_ = power_;
    double loudest = 0;
    for (std::size_t k = firstBin_; k <= lastBin_; ++k)
        loudest = std::max(loudest, power_[k]);

    if (haveReference_) {
        learnEcho();
    }

    // Each bin's level over its floor (and the echo expected in it), and the rise over the frame before last.
    double flux = 0, high = 0, highFloor = 0;
    const double least = std::max(kLeastPower, kSpread * loudest);
    for (std::size_t k = firstBin_; k <= lastBin_; ++k) {
        if (k >= highBin_) {
            high += power_[k];
            highFloor += std::max(floor_[k] + echo_[k], kLeastPower);
        }
        const double gate = kGate * std::max(floor_[k] + kEchoMargin * echo_[k], least);
        level_[k] = std::log10(1.0 + power_[k] / gate);
        const double before = std::max({prevLevel2_[k - 1], prevLevel2_[k], prevLevel2_[k + 1]});
        flux += std::max(0.0, level_[k] - before);
    }
    flux /= static_cast<double>(lastBin_ - firstBin_ + 1);

    // The floors follow the quiet between strokes; while warming up, the mean.
    const double rise = std::pow(10.0, kFloorRiseDbPerSecond * kHopSeconds / 10.0);
    for (std::size_t k = 0; k < bins_; ++k) {
        if (frames_ < warmUp)
            floor_[k] += (power_[k] - floor_[k]) / static_cast<double>(frames_ + 1);
        else if (power_[k] < floor_[k])
            floor_[k] += kFloorFall * (power_[k] - floor_[k]);
        else
            floor_[k] *= rise;
    }

    // A peak of the flux one frame ago over the threshold then is an onset.
    const double threshold = fluxMean_ + kDeviations * fluxDev_ + kLeastFlux;
    const std::int64_t peakEnd = seen_ - static_cast<std::int64_t>(hop_);
    const auto leastGap = static_cast<std::int64_t>(kLeastGapSeconds * rate_);
    // Every peak of half the threshold or more is kept a while; those over it and far enough on are onsets.
    const bool peak = frames_ >= warmUp && prevFlux_ >= prevFlux2_ && prevFlux_ > flux;
    std::int64_t placed = -1;
    if (peak && prevFlux_ > kPeakShare * prevThreshold_) {
        placed = placeOnset(peakEnd);
        peaks_.push_back({placed, prevFlux_ / prevThreshold_, prevHigh_});
        while (peaks_.front().frame < seen_ - static_cast<std::int64_t>(kPeaksKeptSeconds * rate_))
            peaks_.pop_front();
    }
    if (peak && prevFlux_ > prevThreshold_ && peakEnd - lastOnsetFrame_ >= leastGap) {
        const std::int64_t at = placed;
        // The placed start may lie a little before the peak's frame: three quarters of the gap will do there.
        if (at - lastOnsetFrame_ >= leastGap * 3 / 4) {
            found_.push_back({at, seen_, prevFlux_ - prevThreshold_});
            lastOnsetFrame_ = at;
        }
    }
    const double a = 1.0 - std::exp(-kHopSeconds / kThresholdSeconds);
    fluxMean_ += a * (flux - fluxMean_);
    fluxDev_ += a * (std::abs(flux - fluxMean_) - fluxDev_);
    prevThreshold_ = threshold;
    prevHigh_ = highFloor > 0 ? high / highFloor : 0.0;
    prevFlux2_ = prevFlux_;
    prevFlux_ = flux;
    prevLevel2_.swap(prevLevel_);
    prevLevel_ = level_;
    ++frames_;
}

void OnsetDetector::learnEcho()
{
    const std::size_t lags = refHistory_.size();
    historyAt_ = (historyAt_ + 1) % lags;
    refHistory_[historyAt_] = refPower_;
    if (echoDelay_.frames() >= 0)
        delayFrames_ = std::min<std::int64_t>(static_cast<std::int64_t>(lags) - 2,
            (echoDelay_.frames() + static_cast<std::int64_t>(hop_ / 2)) / static_cast<std::int64_t>(hop_));
    if (delayFrames_ < 0)
        return;

    // The echo expected now: the reference at the delay (a frame either side), through each band's gain, with a tail.
    const auto d = static_cast<std::size_t>(delayFrames_);
    const std::size_t a0 = (historyAt_ + lags - (d % lags)) % lags;
    const std::size_t a1 = (historyAt_ + lags - ((d + 1) % lags)) % lags;
    const std::size_t a2 = (historyAt_ + lags - ((d + lags - 1) % lags)) % lags;
    const double tail = std::pow(10.0, -6.0 * kHopSeconds / kEchoTailT60);
    const double binHz = rate_ / static_cast<double>(n_);
    std::vector<double> bandIn(kBands, 0.0), bandRef(kBands, 0.0), bandFloor(kBands, 0.0);
    for (std::size_t k = firstBin_; k <= lastBin_; ++k) {
        const double ref = std::max({refHistory_[a0][k], refHistory_[a1][k], d > 0 ? refHistory_[a2][k] : 0.0});
        const int b = bandOf(static_cast<double>(k) * binHz);
        echo_[k] = std::max(bandGain_[static_cast<std::size_t>(b)] * ref, echo_[k] * tail);
        bandIn[static_cast<std::size_t>(b)] += power_[k];
        bandRef[static_cast<std::size_t>(b)] += refHistory_[a0][k];
        bandFloor[static_cast<std::size_t>(b)] += floor_[k];
    }
    // Each band's gain follows the quietest ratio of input to reference while the reference is loud there.
    for (std::size_t b = 0; b < static_cast<std::size_t>(kBands); ++b) {
        if (bandRef[b] <= 0 || bandIn[b] < 10.0 * bandFloor[b])
            continue;
        const double ratio = bandIn[b] / bandRef[b];
        if (ratio < bandGain_[b])
            bandGain_[b] += 0.2 * (ratio - bandGain_[b]);
        else
            bandGain_[b] = std::min(bandGain_[b] * 1.002, 4.0);
    }
}

std::int64_t OnsetDetector::placeOnset(std::int64_t peakEnd)
{
    // The frame that peaked spans [peakEnd - n, peakEnd); the stroke began in it or just before.
    const auto block = std::max<std::int64_t>(1, std::lround(rate_ * kPlaceBlockSeconds));
    std::int64_t start = peakEnd - static_cast<std::int64_t>(n_) - 2 * static_cast<std::int64_t>(hop_);
    start = std::max<std::int64_t>({start, seen_ - static_cast<std::int64_t>(ringMask_), 1});
    const std::int64_t count = (seen_ - start) / block;
    if (count < 4)
        return peakEnd - static_cast<std::int64_t>(n_ / 2);
    std::vector<double>& energy = placeEnergy_;
    energy.assign(static_cast<std::size_t>(count), 0.0);
    for (std::int64_t j = 0; j < count; ++j) {
        double e = 0;
        for (std::int64_t i = 0; i < block; ++i) {
            const std::int64_t f = start + j * block + i;
            const double d =
                ring_[static_cast<std::size_t>(f) & ringMask_] - ring_[static_cast<std::size_t>(f - 1) & ringMask_];
            e += d * d;
        }
        energy[static_cast<std::size_t>(j)] = e;
    }
    const double base = (energy[0] + energy[1] + energy[2]) / 3.0;
    const auto peakAt = static_cast<std::size_t>(std::max_element(energy.begin(), energy.end()) - energy.begin());
    const double mark = base + kPlaceRise * (energy[peakAt] - base);
    std::size_t j = peakAt;
    while (j > 0 && energy[j - 1] >= mark)
        --j;
    return start + static_cast<std::int64_t>(j) * block;
}
