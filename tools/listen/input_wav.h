#pragma once

#include <span>
#include <string>
#include <vector>

// A WAV file as the listening tools take it in: RIFF WAVE with 16-bit PCM
// or 32-bit float samples (plain or extensible format), one or two
// channels, any rate from 16 kHz to 192 kHz, mixed down to mono floats.
// Anything else, or a file that does not hold what its header says, is
// refused with a std::runtime_error that says what is wrong.
class InputWav {
public:
    double rate = 0;
    std::vector<float> samples;  // mono

    // Reads path; throws std::runtime_error (without the path) on any fault.
    static InputWav read(const std::string& path);
    // Decodes a whole file held in memory.
    static InputWav decode(std::span<const unsigned char> bytes);
};
