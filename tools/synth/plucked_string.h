#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A plucked string by the Karplus-Strong method: a noise burst circulates in
// a delay line one period long, losing a little of its top end on each pass.
// With a fractional-delay allpass for exact tuning it gives the songs a
// lute-like melodic voice of our own synthesis.
class PluckedString {
public:
    // Renders one note of freqHz held for holdS seconds (then damped over 80 ms); t60S is its ring time.
    static std::vector<double> render(double freqHz, double holdS, double t60S, double brightness, std::uint64_t seed,
        double fs);

    // Frequency of a note name such as "D4", "Eb4" or "F#3" (A4 = 440 Hz); throws std::invalid_argument if unreadable.
    static double noteFrequency(const std::string& name);
};
