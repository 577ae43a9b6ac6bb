#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// PCM sound data as the app keeps it: 16-bit samples, interleaved by frame.
struct WavData {
    int channels = 1;
    int sampleRate = 48000;
    std::vector<std::int16_t> samples;
    // The limiter's tail peaks (SoundData::measureTailPeaks), shipped in the
    // file so they need not be measured at load; empty: the file has none.
    std::vector<std::int16_t> tailPeaks;

    // Number of frames (samples per channel).
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Where the parts of a validated file lie in its bytes.
struct WavLayout {
    int channels = 1;
    int sampleRate = 48000;
    std::size_t dataOffset = 0;  // the samples, little-endian 16-bit, interleaved
    std::size_t dataBytes = 0;
    bool hasPeaks = false;
    std::size_t peaksOffset = 0;  // the tail peaks' entries, little-endian 16-bit
    std::size_t peakCount = 0;

    // Number of frames.
    std::size_t frames() const { return dataBytes / (2 * static_cast<std::size_t>(channels)); }
};

// Reads and writes the one sound file format the app ships: RIFF WAVE, PCM
// format 1, 16-bit, mono or stereo, 48000 Hz. Reading is strict: anything
// else (a wrong tag, another format, a size that does not fit the file) is
// rejected with a std::runtime_error whose message names the file and the
// fault, so that a corrupt asset stops the app with a clear message.
//
// A file may carry the limiter's tail peaks in a chunk of our own, "tpks",
// before "data" (players skip chunks they do not know): a 32-bit block
// length in frames (SoundData::kPeakBlock), then one 16-bit entry per
// block, the highest |sample| from that block to the end. The entries must
// be one per block of the data, within 0..32767 and never rising along the
// file; a chunk that breaks any of that is refused. Other chunks are
// skipped. No SDL here: the app reads the asset bytes itself and hands them
// to parse or readMemory.
class WavFile {
public:
    static constexpr int kSampleRate = 48000;
    // The peak chunk's tag.
    static constexpr const char* kPeakTag = "tpks";

    // Validates a whole file held in memory without decoding its samples; name is used in error messages.
    static WavLayout parse(std::span<const std::uint8_t> bytes, const std::string& name);

    // Reads and validates the file at path; throws std::runtime_error naming path on any fault.
    static WavData readFile(const std::string& path);

    // Validates and decodes a whole file held in memory; name is used in error messages.
    static WavData readMemory(std::span<const std::uint8_t> bytes, const std::string& name);

    // Encodes data as a complete file image: a 44-byte header plus samples,
    // with the peak chunk before the samples when data has tail peaks.
    static std::vector<std::uint8_t> encode(const WavData& data);

    // Writes data to path; throws std::runtime_error naming path if it cannot be written.
    static void writeFile(const std::string& path, const WavData& data);

    // Converts float samples in [-1, 1] to 16-bit by rounding, clamping anything beyond.
    static std::vector<std::int16_t> toInt16(std::span<const float> samples);

    // Decodes the little-endian 16-bit values at p (any alignment).
    static std::vector<std::int16_t> decode16(const std::uint8_t* p, std::size_t count);

    // Converts 16-bit samples to floats in [-1, 1).
    static std::vector<float> toFloat(std::span<const std::int16_t> samples);
};
