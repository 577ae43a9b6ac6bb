/*
 * Averages both signals down to a lower rate into two rings and, once per window of new samples,
 * correlates their spectra with the magnitudes removed. Each result is added to a fading score per
 * lag, and the best positive score sets the delay that frames() reports. push() drives it all;
 * correlate() relies on the rings being full.
 */
#include "audio/listen/echo_delay.h"

#include <algorithm>
#include <cmath>

namespace {
// The correlation's memory, in blocks, and the reference's least level (mean square) for a block to count.
constexpr double kKeep = 0.8;
constexpr double kLeastEnergy = 1e-8;
constexpr double kDecimatedRate = 6000.0;
constexpr double kWindowSeconds = 0.34;

std::size_t powerOfTwoAtLeast(double x)
{
    std::size_t n = 2;
    while (static_cast<double>(n) < x)
        n <<= 1;
    return n;
}
}  // namespace

// The initialisers run in declaration order, each using earlier ones. At 48000 Hz with longest
// 0.25, factor_ is 8, window_ 2048 (2040 rounded up), lags_ 1501 and n_ 8192. The window is never
// shorter than the longest delay, so each lag finds its reference inside the ring, and the zero
// padding to n_ keeps lags from wrapping round.
EchoDelay::EchoDelay(double rate, double longest)
    : factor_(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(rate / kDecimatedRate)))),
      window_(powerOfTwoAtLeast(std::max(kWindowSeconds, longest) * rate / static_cast<double>(factor_))),
      lags_(static_cast<std::size_t>(longest * rate / static_cast<double>(factor_)) + 1),
      n_(4 * window_),
      fft_(n_)
{
    input_.assign(2 * window_, 0.0f);
    reference_.assign(2 * window_, 0.0f);
    a_.resize(n_);
    b_.resize(n_);
    score_.assign(lags_, 0.0);
}

void EchoDelay::push(float input, float reference)
{
    sumInput_ += input;
    sumReference_ += reference;
    if (++phase_ < factor_)
        return;
    phase_ = 0;
    input_[at_] = static_cast<float>(sumInput_ / static_cast<double>(factor_));
    reference_[at_] = static_cast<float>(sumReference_ / static_cast<double>(factor_));
    sumInput_ = sumReference_ = 0;
    at_ = (at_ + 1) % input_.size();
    filled_ = std::min(filled_ + 1, input_.size());
    if (++sinceUpdate_ >= window_ && filled_ == input_.size()) {
        sinceUpdate_ = 0;
        correlate();
    }
}

void EchoDelay::correlate()
{
    // The microphone's last window against the reference's last two windows: lag L pairs input n with reference n - L.
    const std::size_t size = input_.size();
    double energy = 0;
    std::fill(a_.begin(), a_.end(), std::complex<double>{});
    std::fill(b_.begin(), b_.end(), std::complex<double>{});
    for (std::size_t i = 0; i < size; ++i) {
        // In a full ring at_ is the oldest sample, so i runs from oldest to newest.
        const std::size_t from = (at_ + i) % size;
        b_[i] = reference_[from];
        energy += static_cast<double>(reference_[from]) * reference_[from];
        if (i >= size - window_)
            a_[i] = input_[from];
    }
    // Leaving before the scores fade keeps what was learned through a long silence.
    if (energy / static_cast<double>(size) < kLeastEnergy)
        return;  // the app was silent: nothing to learn from
    fft_.forward(a_);
    fft_.forward(b_);
    for (std::size_t k = 0; k < n_; ++k) {
        const auto c = a_[k] * std::conj(b_[k]);
        const double m = std::abs(c);
        a_[k] = m > 1e-20 ? std::conj(c / m) : std::complex<double>{};  // conjugated: the forward transform inverts
    }
    fft_.forward(a_);
    std::size_t best = 0;
    for (std::size_t lag = 0; lag < lags_; ++lag) {
        score_[lag] = kKeep * score_[lag] + a_[lag].real();
        if (score_[lag] > score_[best])
            best = lag;
    }
    // With no positive score the earlier delay stands. Lag 300 at factor_ 8 gives 2400 frames, so
    // the answer moves in steps of factor_.
    if (score_[best] > 0)
        delay_ = static_cast<std::int64_t>(best * factor_);
}
