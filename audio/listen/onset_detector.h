#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "audio/fft.h"
#include "audio/listen/echo_delay.h"

// Finds the starts of strokes in a microphone's signal as it arrives, never
// looking ahead: a spectral flux over short frames in which every frequency
// bin is measured against its own tracked noise floor (so steady noise, hum
// and a room's tail count for little), an adaptive threshold over the
// flux's recent level, and a peak pick one frame after the peak. Each onset
// is then placed to the millisecond on the signal itself.
//
// When it is handed what the app played over the same frames (the
// reference), it learns the delay and the level at which that sound comes
// back into the microphone and counts the echo it expects as part of each
// bin's floor, so that the app's own strokes are not taken for the
// learner's.
//
// It keeps the last fraction of a second of the input, from which the
// classifier reads the sound after an onset, and the noise floor, which the
// classifier subtracts.
class OnsetDetector {
public:
    struct Onset {
        std::int64_t frame = 0;      // where the stroke starts, in frames from the first fed
        std::int64_t decidedAt = 0;  // the frame count when it was found
        double strength = 0;         // the flux peak over its threshold
    };
    // A peak of the flux, found or not: where it was placed, its share of the threshold, and how far the
    // jingles' band (3 kHz up) stood over its floor then (power ratio).
    struct Peak {
        std::int64_t frame = 0;
        double share = 0;
        double high = 0;
    };

    // A detector for a signal of sampleRate frames per second (16000 to 192000, else std::invalid_argument).
    explicit OnsetDetector(double sampleRate);
    // Feeds the next frames of the input and, if known, of what was played over the same frames (same length or empty).
    void process(std::span<const float> input, std::span<const float> reference = {});
    // The onsets found since the last call, in time order.
    std::vector<Onset> takeOnsets();
    double sampleRate() const { return rate_; }
    // Frames fed so far.
    std::int64_t framesSeen() const { return seen_; }
    // Copies out.size() input frames from frame start on; false if they are not (or no longer) held.
    bool copyInput(std::int64_t start, std::span<float> out) const;
    // The tracked noise floor's power density at hz (power per unit of window energy).
    double noiseDensity(double hz) const;
    // The tracked noise floor over the whole band as a mean square level (its quiet side).
    double noisePower() const;
    // The expected echo's power density at hz over the current frame (0 without a reference).
    double echoDensity(double hz) const;
    // The echo's delay in frames as learnt so far (-1 before any reference).
    std::int64_t echoDelay() const;
    // The analysis frame's hop in frames.
    std::size_t hop() const { return hop_; }
    // The flux's peaks over the last second or so of at least half the threshold, found or not, in time order:
    // what a sound that shows itself only by what follows it is looked for among.
    const std::deque<Peak>& peaks() const { return peaks_; }

private:
    void analyse();
    void spectra();
    void learnEcho();
    std::int64_t placeOnset(std::int64_t peakEnd);

    double rate_;
    std::size_t hop_, n_, bins_, firstBin_, lastBin_;
    Fft fft_;
    std::vector<double> window_;
    double windowEnergy_ = 0;

    std::vector<float> ring_, refRing_;  // the last frames of input and reference, by frame % size
    std::size_t ringMask_;
    std::int64_t seen_ = 0;
    std::size_t sinceHop_ = 0;
    bool haveReference_ = false;

    std::vector<std::complex<double>> scratch_;
    std::vector<double> placeEnergy_;  // the placing's 1 ms blocks
    std::vector<double> power_, refPower_, floor_, echo_, level_, prevLevel_, prevLevel2_;
    std::int64_t frames_ = 0;  // analysis frames so far

    // Echo path: its delay, the reference spectra of the last frames, the gains by band.
    EchoDelay echoDelay_;
    std::vector<std::vector<double>> refHistory_;
    std::vector<double> bandGain_;
    std::size_t historyAt_ = 0;
    std::int64_t delayFrames_ = -1;

    // Threshold and peak pick.
    double fluxMean_ = 0, fluxDev_ = 0, prevFlux_ = 0, prevFlux2_ = 0, prevThreshold_ = 0, prevHigh_ = 0;
    std::size_t highBin_ = 0;
    std::deque<Peak> peaks_;
    std::int64_t lastOnsetFrame_ = -1000000;
    std::vector<Onset> found_;
};
