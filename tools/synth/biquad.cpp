/*
 * Turns a cutoff or centre frequency and a q into second-order coefficients, then filters one
 * sample per call. The last two inputs and outputs stay in the object, so each signal needs its
 * own instance, or a reset() before the next.
 */
#include "biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Keeps a design frequency safely below Nyquist.
double clampHz(double hz, double fs) { return std::clamp(hz, 1.0, 0.49 * fs); }

}  // namespace

// Dividing by a0 scales the feedback's leading coefficient to 1, so process() needs no division.
Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0)
{
}

Biquad Biquad::lowpass(double hz, double q, double fs)
{
    const double w = 2.0 * std::numbers::pi * clampHz(hz, fs) / fs;
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    // At 0 Hz the b terms and the a terms both sum to 2 - 2c, so the gain there is 1.
    return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(double hz, double q, double fs)
{
    const double w = 2.0 * std::numbers::pi * clampHz(hz, fs) / fs;
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(double hz, double q, double fs)
{
    const double w = 2.0 * std::numbers::pi * clampHz(hz, fs) / fs;
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double Biquad::process(double x)
{
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older slot takes its value before the newer one is overwritten.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

void Biquad::reset() { x1_ = x2_ = y1_ = y2_ = 0; }
