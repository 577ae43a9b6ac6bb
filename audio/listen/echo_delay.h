#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/fft.h"

// Finds how late what the app plays comes back into its microphone: the
// two signals, taken down to 6 kHz, are cross-correlated
// over blocks of a third of a second with each frequency weighted alike
// (the phase transform), and the correlations are summed with a memory of
// some seconds. Only a copy of the reference lines up in phase at every
// frequency: the learner playing along in time with the lesson does not,
// however steady.
class EchoDelay {
public:
    // A finder for signals of rate frames per second, delays up to longest seconds.
    EchoDelay(double rate, double longest);
    // Feeds one frame of the microphone and of the reference.
    void push(float input, float reference);
    // The delay in frames at the rate, -1 while not yet found.
    std::int64_t frames() const { return delay_; }

private:
    void correlate();

    std::size_t factor_, window_, lags_, n_;
    Fft fft_;
    std::vector<float> input_, reference_;  // decimated, the last 2 * window_ samples, by index % size
    std::size_t at_ = 0, sinceUpdate_ = 0, filled_ = 0, phase_ = 0;
    double sumInput_ = 0, sumReference_ = 0;
    std::vector<std::complex<double>> a_, b_;
    std::vector<double> score_;
    std::int64_t delay_ = -1;
};
