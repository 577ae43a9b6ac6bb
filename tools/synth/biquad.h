#pragma once

// A second-order IIR filter section (the usual audio "biquad", direct form I)
// with the lowpass, highpass and bandpass designs that the stroke and song
// synthesis need. Coefficients follow the common bilinear-transform recipes;
// the bandpass has 0 dB gain at its centre.
class Biquad {
public:
    // Lowpass at cutoff hz with quality q, for sample rate fs.
    static Biquad lowpass(double hz, double q, double fs);

    // Highpass at cutoff hz with quality q, for sample rate fs.
    static Biquad highpass(double hz, double q, double fs);

    // Bandpass centred on hz with quality q (0 dB at the centre), for sample rate fs.
    static Biquad bandpass(double hz, double q, double fs);

    // Filters one sample.
    double process(double x);

    // Clears the filter's memory.
    void reset();

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};
