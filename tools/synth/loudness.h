#pragma once

#include <span>

// A loudness meter for mono sounds at 48 kHz: the K-weighting of broadcast
// loudness meters (a high-frequency shelf and a low-cut) followed by the
// mean square over a 400 ms window, in LUFS. Strokes are short, so the figure
// that ranks them is the largest momentary loudness over any window; samples
// past the end count as silence, as they do when the sound plays once.
class Loudness {
public:
    // Largest momentary loudness of x (48 kHz, mono), LUFS; -200 for silence.
    static double maxMomentary(std::span<const double> x);

    // The same for a float signal.
    static double maxMomentary(std::span<const float> x);
};
