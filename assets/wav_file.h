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

    // Number of frames (samples per channel).
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Reads and writes the one sound file format the app ships: RIFF WAVE, PCM
// format 1, 16-bit, mono or stereo, 48000 Hz. Reading is strict: anything
// else (a wrong tag, another format, a size that does not fit the file) is
// rejected with a std::runtime_error whose message names the file and the
// fault, so that a corrupt asset stops the app with a clear message. Chunks
// other than "fmt " and "data" are skipped. No SDL here: the app reads the
// asset bytes itself and hands them to readMemory.
class WavFile {
public:
    static constexpr int kSampleRate = 48000;

    // Reads and validates the file at path; throws std::runtime_error naming path on any fault.
    static WavData readFile(const std::string& path);

    // Validates and decodes a whole file held in memory; name is used in error messages.
    static WavData readMemory(std::span<const std::uint8_t> bytes, const std::string& name);

    // Encodes data as a complete file image (44-byte header plus samples).
    static std::vector<std::uint8_t> encode(const WavData& data);

    // Writes data to path; throws std::runtime_error naming path if it cannot be written.
    static void writeFile(const std::string& path, const WavData& data);

    // Converts float samples in [-1, 1] to 16-bit by rounding, clamping anything beyond.
    static std::vector<std::int16_t> toInt16(std::span<const float> samples);

    // Converts 16-bit samples to floats in [-1, 1).
    static std::vector<float> toFloat(std::span<const std::int16_t> samples);
};
