#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Decoded PCM of one named sound, held in memory for the whole run so that
// a play starts at once: 48 kHz, float samples, interleaved when stereo.
// Where the platform holds the samples itself (a browser), only the
// sound's length is kept here and the samples stay empty.
struct SoundData {
    static constexpr int kRate = 48000;
    std::string name;
    int channels = 1;
    std::vector<float> samples;
    std::size_t lengthFrames = 0;  // the length when the samples are held elsewhere

    // Length in sample frames.
    std::size_t frames() const
    {
        if (samples.empty())
            return lengthFrames;
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    // Length in milliseconds.
    double lengthMs() const { return static_cast<double>(frames()) * 1000.0 / kRate; }
};
