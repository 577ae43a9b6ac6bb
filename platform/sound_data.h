#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Decoded PCM of one named sound, held in memory for the whole run so that
// a play starts at once: 48 kHz, float samples, interleaved when stereo.
struct SoundData {
    static constexpr int kRate = 48000;
    std::string name;
    int channels = 1;
    std::vector<float> samples;

    // Length in sample frames.
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // Length in milliseconds.
    double lengthMs() const { return static_cast<double>(frames()) * 1000.0 / kRate; }
};
