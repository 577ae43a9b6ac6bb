#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decoded PCM of one named sound, held in memory for the whole run so that
// a play starts at once: 48 kHz, 16-bit samples as the files ship them
// (interleaved when stereo), turned into float only as they are mixed.
// Where the platform holds the samples itself (a browser), only the
// sound's length is kept here and the samples stay empty.
struct SoundData {
    static constexpr int kRate = 48000;
    // One sample's weight: 16-bit full scale is 1.0.
    static constexpr float kScale = 1.0f / 32768.0f;
    // What the sound is to the mixer: a song is never cut to make room for a stroke.
    enum class Kind : std::uint8_t { Stroke, Song };

    std::string name;
    int channels = 1;
    Kind kind = Kind::Stroke;
    std::vector<std::int16_t> pcm;
    std::size_t lengthFrames = 0;  // the length when the samples are held elsewhere
    // Frames per entry of tailPeak.
    static constexpr std::size_t kPeakBlock = 256;
    // Per block of kPeakBlock frames: the highest |sample| from that block to the end.
    std::vector<std::int16_t> tailPeak;

    // Length in sample frames.
    std::size_t frames() const
    {
        if (pcm.empty())
            return lengthFrames;
        return channels > 0 ? pcm.size() / static_cast<std::size_t>(channels) : 0;
    }
    // Length in milliseconds.
    double lengthMs() const { return static_cast<double>(frames()) * 1000.0 / kRate; }
    // One interleaved sample as a float in [-1, 1).
    float sample(std::size_t i) const { return static_cast<float>(pcm[i]) * kScale; }
    // Fills tailPeak from the samples (once, after they are loaded).
    void measurePeaks()
    {
        const std::size_t ch = static_cast<std::size_t>(channels > 0 ? channels : 1);
        const std::size_t n = frames();
        tailPeak.assign((n + kPeakBlock - 1) / kPeakBlock, 0);
        int highest = 0;
        for (std::size_t b = tailPeak.size(); b-- > 0;) {
            for (std::size_t i = b * kPeakBlock * ch; i < std::min(n, (b + 1) * kPeakBlock) * ch; ++i)
                highest = std::max(highest, pcm[i] < 0 ? -int(pcm[i]) : int(pcm[i]));
            tailPeak[b] = static_cast<std::int16_t>(std::min(highest, 32767));
        }
    }
    // The highest level the sound still reaches from a frame on, or -1 when it was never measured.
    float peakFrom(std::size_t frame) const
    {
        if (tailPeak.empty())
            return -1.0f;
        const std::size_t b = frame / kPeakBlock;
        return b < tailPeak.size() ? static_cast<float>(tailPeak[b]) * kScale : 0.0f;
    }
};
