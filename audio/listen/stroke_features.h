#pragma once

#include <array>
#include <functional>
#include <span>

// The few numbers that tell one stroke from another in the first 20 ms
// after its onset: how its energy falls into eight octave bands, its
// brightness, how fast it decays, the lowest strong partial and how sharp
// it stands, how noise-like its upper band is, and how far the sound rises
// over what came just before it (a struck drum jumps; a voice taking up a
// syllable in a chattering room hardly does). The noise floor that the
// detector tracks is taken off the spectrum first, so that a noisy room
// changes the numbers little; the band shares do not depend on the level.
class StrokeFeatures {
public:
    static constexpr int kCount = 15;
    using Values = std::array<double, kCount>;
    // Power density at a frequency, as the detector tracks the noise floor.
    using Density = std::function<double(double hz)>;

    // Frames of sound after the onset that the features read at rate.
    static std::size_t segmentFrames(double rate);
    // Frames of sound before the onset that the rise is measured against at rate.
    static std::size_t leadFrames(double rate);
    // The features of segment (segmentFrames(rate) frames from the onset) after lead (leadFrames(rate)
    // frames before it; empty: silence); noise may be empty.
    static Values compute(std::span<const float> segment, std::span<const float> lead, double rate,
        const Density& noise);
    // A short name of feature i, for the training tool's report.
    static const char* name(int i);
};
