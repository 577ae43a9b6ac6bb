/*
 * Plays a note by sending seeded noise round a loop whose delay sets the pitch and whose gain sets
 * the decay. The loop runs at one gain while the note is held and a much lower one for the
 * release, then the result passes through a low-pass. A separate helper turns note names into the
 * frequencies this needs.
 */
#include "plucked_string.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "biquad.h"
#include "prng.h"

std::vector<double> PluckedString::render(double freqHz, double holdS, double t60S, double brightness,
    std::uint64_t seed, double fs)
{
    constexpr double kReleaseS = 0.08;
    const auto n = static_cast<std::size_t>((holdS + kReleaseS) * fs);
    const auto holdN = static_cast<std::size_t>(holdS * fs);
    std::vector<double> out(n, 0.0);

    // Loop delay = integer line + 0.5 (two-point average) + allpass fraction.
    double d = fs / freqHz - 0.5;
    auto di = static_cast<std::size_t>(d);
    double frac = d - static_cast<double>(di);
    // Keeps the allpass fraction between 0.1 and 1.1 by borrowing a sample from the line. At 44100
    // Hz, 440 Hz needs 99.727 samples: di is 99, frac 0.727 and a about 0.158.
    if (frac < 0.1) {
        di -= 1;
        frac += 1.0;
    }
    const double a = (1.0 - frac) / (1.0 + frac);
    // One pass takes one period, so 60 dB is spread over t60S * freqHz passes: 2 s at 440 Hz gives
    // 880 passes.
    const double loopGain = std::pow(10.0, -3.0 / (t60S * freqHz));
    const double releaseGain = std::pow(10.0, -3.0 / (0.05 * freqHz));

    // The pluck: noise smoothed by a one-pole low-pass (brightness 0..1), without DC.
    Prng rng(seed);
    std::vector<double> line(di);
    double smooth = 0, mean = 0;
    for (auto& v : line) {
        smooth += brightness * (rng.bipolar() - smooth);
        v = smooth;
        mean += v;
    }
    mean /= static_cast<double>(di);
    for (auto& v : line)
        v -= mean;

    double lastV = 0, apX1 = 0, apY1 = 0;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = line[pos];
        out[i] = v;
        const double avg = 0.5 * (v + lastV);
        lastV = v;
        const double ap = a * avg + apX1 - a * apY1;
        apX1 = avg;
        apY1 = ap;
        line[pos] = (i < holdN ? loopGain : releaseGain) * ap;
        pos = pos + 1 == di ? 0 : pos + 1;
    }

    // A gentle body low-pass keeps the voice warm under the drums.
    Biquad body = Biquad::lowpass(3500.0, 0.707, fs);
    for (auto& v : out)
        v = body.process(v);
    return out;
}

double PluckedString::noteFrequency(const std::string& name)
{
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::invalid_argument("bad note name '" + name + "'");
    int semi = kSemitone[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
        throw std::invalid_argument("bad note name '" + name + "'");
    // Octaves change at C: C4 is 12 * 5 + 0 = 60, A4 is 69, and Cb4 gives 59, the same as B3.
    const int midi = 12 * (name[i] - '0' + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}
