#pragma once

#include <vector>

// The songs' master stage: brings a stereo mix to a target loudness, then
// keeps its peaks under a ceiling with a gentle look-ahead limiter (the gain
// falls smoothly ahead of a peak and recovers slowly after it), so that
// nothing is ever hard-clipped, and finally fades the end out.
class Limiter {
public:
    struct Settings {
        double targetRms = 0.1;    // loudness the mix is scaled to first (linear)
        double ceiling = 0.79;     // no sample exceeds this (linear)
        double lookaheadMs = 3.0;  // how early the gain starts to fall before a peak
        double releaseMs = 120.0;  // how slowly it recovers
        double fadeS = 2.0;        // fade-out at the end
    };

    // Processes left and right in place at fs Hz.
    static void apply(std::vector<double>& left, std::vector<double>& right, const Settings& s, double fs);
};
