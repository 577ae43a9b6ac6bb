#pragma once

#include <span>
#include <vector>

// The figures that tell a drum stroke from a chord of sines, measured on one
// mono 48 kHz sound: how bright its first 15 ms are, how far its pitch falls,
// how much of it a small speaker keeps, how long it rings, how loud it is and
// how noisy or tonal it is. The synthesis tool's tests hold every stroke to
// its ranges with these, and tabuh-stroke-figures prints them for a folder
// of sounds so that two builds can be compared.
class StrokeFigures {
public:
    static constexpr double kRate = 48000.0;

    // Every figure of one sound.
    struct Figures {
        double highShare15Db = 0;   // energy above 2 kHz in the first 15 ms over all of it, dB
        double centroid30Hz = 0;    // power-weighted mean frequency of the first 30 ms
        double pitchFall = 0;       // 1 - f(250 ms) / f(30 ms) of the fundamental (0 if unpitched)
        double highPassLossDb = 0;  // max momentary loudness lost through a 200 Hz high-pass, dB
        double decay40S = 0;        // until the 5 ms RMS envelope last exceeds its peak - 40 dB, s
        double loudnessLufs = 0;    // max momentary loudness
        double flatness100 = 0;     // spectral flatness of the first 100 ms (200 Hz .. 12 kHz)
        double tailFlatness = 0;    // spectral flatness of 100 .. 300 ms (200 Hz .. 16 kHz)
        double hissDbfs = 0;        // RMS above 5 kHz from 50 to 100 ms, dBFS
    };

    // Measures x; f0 is the stroke's nominal fundamental (0 for an unpitched sound).
    static Figures measure(std::span<const float> x, double f0);

    // Energy above 2 kHz in the first 15 ms after the onset over the energy of those 15 ms, dB;
    // the whole sound is high-passed (8th order) first, so a filter's start-up does not count.
    static double highShare15Db(std::span<const float> x);

    // Power-weighted mean frequency of the first 30 ms after the onset, Hz.
    static double centroid30Hz(std::span<const float> x);

    // Relative fall of the fundamental's frequency between 15-45 ms and 235-265 ms, found by
    // demodulating at f0 and low-passing (zero phase) at 0.4 f0 so that no other mode counts.
    static double pitchFall(std::span<const float> x, double f0);

    // Hz of the partial near f0 averaged over [fromS, toS), by the same demodulation.
    static double frequencyNear(std::span<const float> x, double f0, double fromS, double toS);

    // Max momentary loudness lost through a 4th-order 200 Hz high-pass (a small speaker), dB.
    static double highPassLossDb(std::span<const float> x);

    // Seconds until the 5 ms RMS envelope last exceeds its peak minus 40 dB.
    static double decayTo40dB(std::span<const float> x);

    // Spectral flatness (geometric over arithmetic mean of the power, loHz .. hiHz) of [fromS, toS).
    static double flatness(std::span<const float> x, double fromS, double toS, double loHz, double hiHz);

    // RMS of x high-passed at hz (8th order) over [fromS, toS), dBFS.
    static double bandLevelAboveDbfs(std::span<const float> x, double hz, double fromS, double toS);

    // First sample whose magnitude reaches 1 % of the peak.
    static std::size_t onset(std::span<const float> x);

private:
    static std::vector<double> highPassed(std::span<const float> x, double hz, int order);
};
