#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_bytes.h"

// The PCM of one named sound, ready to play at once: 48 kHz, 16-bit
// samples as the files ship them (interleaved when stereo), turned into
// float only as they are mixed. The samples are either held here (pcm: a
// sound made in memory, or read where a file cannot be viewed in place) or
// viewed in place in the sound's file (view), whose bytes `file` keeps alive;
// a mapped file's pages are read only as the sound plays. Where the platform
// holds the samples itself (a browser), only the sound's length is kept here
// and there are no samples.
struct SoundData {
    static constexpr int kRate = 48000;
    // One sample's weight: 16-bit full scale is 1.0.
    static constexpr float kScale = 1.0f / 32768.0f;
    // What the sound is to the mixer: a song is never cut to make room for a stroke.
    enum class Kind : std::uint8_t { Stroke, Song };

    std::string name;
    int channels = 1;
    Kind kind = Kind::Stroke;
    std::vector<std::int16_t> pcm;          // the samples, when held here
    std::span<const std::int16_t> view;     // the samples, when viewed in file (pcm is then empty)
    std::shared_ptr<const FileBytes> file;  // what view lies in
    std::size_t lengthFrames = 0;           // the length when the samples are held elsewhere
    // Frames per entry of tailPeak.
    static constexpr std::size_t kPeakBlock = 256;
    // Per block of kPeakBlock frames: the highest |sample| from that block to the end.
    std::vector<std::int16_t> tailPeak;

    // The interleaved samples, wherever they are held (empty when the platform holds them).
    std::span<const std::int16_t> samples() const { return pcm.empty() ? view : std::span<const std::int16_t>(pcm); }
    // Length in sample frames.
    std::size_t frames() const
    {
        const std::size_t n = samples().size();
        if (n == 0)
            return lengthFrames;
        return channels > 0 ? n / static_cast<std::size_t>(channels) : 0;
    }
    // Length in milliseconds.
    double lengthMs() const { return static_cast<double>(frames()) * 1000.0 / kRate; }
    // One interleaved sample as a float in [-1, 1).
    float sample(std::size_t i) const { return static_cast<float>(samples()[i]) * kScale; }
    // Asks the system to start reading the samples where they lie in a mapped file; never waits.
    void readAhead() const
    {
        if (file && !view.empty())
            file->readAhead({reinterpret_cast<const std::uint8_t*>(view.data()), view.size_bytes()});
    }
    // The tail peaks of interleaved samples: per block of kPeakBlock frames, the highest |sample| from that
    // block to the end.
    static std::vector<std::int16_t> measureTailPeaks(std::span<const std::int16_t> pcm, int channels)
    {
        const std::size_t ch = static_cast<std::size_t>(channels > 0 ? channels : 1);
        const std::size_t n = channels > 0 ? pcm.size() / ch : 0;
        std::vector<std::int16_t> peaks((n + kPeakBlock - 1) / kPeakBlock, 0);
        int highest = 0;
        for (std::size_t b = peaks.size(); b-- > 0;) {
            for (std::size_t i = b * kPeakBlock * ch; i < std::min(n, (b + 1) * kPeakBlock) * ch; ++i)
                highest = std::max(highest, pcm[i] < 0 ? -int(pcm[i]) : int(pcm[i]));
            peaks[b] = static_cast<std::int16_t>(std::min(highest, 32767));
        }
        return peaks;
    }
    // Fills tailPeak from the samples (once, after they are loaded).
    void measurePeaks() { tailPeak = measureTailPeaks(samples(), channels); }
    // The highest level the sound still reaches from a frame on, or -1 when it was never measured.
    float peakFrom(std::size_t frame) const
    {
        if (tailPeak.empty())
            return -1.0f;
        const std::size_t b = frame / kPeakBlock;
        return b < tailPeak.size() ? static_cast<float>(tailPeak[b]) * kScale : 0.0f;
    }
};
