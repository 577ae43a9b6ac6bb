#include "membrane_stroke.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "biquad.h"
#include "membrane_modes.h"
#include "prng.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLn1000 = 6.907755278982137;  // 60 dB in nepers
constexpr int kGlideBlock = 32;                // samples between pitch-glide updates
constexpr double kSlapScale = 1.0;             // calibrates the slap against the modes

struct Partial {
    double freq;
    double amp;
    double t60;
    double phase = 0.0;  // starting phase; a partial not starting at 0 swells in over a fraction of a ms
};

constexpr double kSwellS = 0.0003;

// Magnitude of the hand's contact low-pass at frequency f (second order).
double contactGain(double f, double contactMs)
{
    const double fc = 0.7 / (contactMs / 1000.0);
    const double x = f / fc;
    return 1.0 / std::sqrt(1.0 + x * x * x * x);
}

// Scale that gives band-passed white noise (0 dB centre gain) unit RMS.
double bandNorm(double f, double q, double fs) { return 1.0 / std::sqrt(std::min(1.0, kPi * f / (q * fs))); }

// Attack-then-exponential envelope used by the noise layers.
double burst(double t, double attackS, double tauS) { return (1.0 - std::exp(-t / attackS)) * std::exp(-t / tauS); }

std::vector<Partial> modalPartials(const MembraneParams& p, double f0, double fs)
{
    std::vector<Partial> partials;
    const auto modes = MembraneModes::all();
    const int count = std::clamp(p.modes, 1, static_cast<int>(modes.size()));
    for (int k = 0; k < count; ++k) {
        const auto& mode = modes[static_cast<std::size_t>(k)];
        const double ratio = MembraneModes::ratio(mode);
        const double f = f0 * ratio;
        if (f > 0.45 * fs)
            break;
        const double radiation = mode.m == 0 ? 1.0 : p.asym / mode.m;
        const double amp = std::abs(MembraneModes::shape(mode, p.strikePos)) * radiation * contactGain(f, p.contactMs);
        const double t60 = p.t60 / std::pow(ratio, p.decayExp);
        if (mode.m == 0) {
            partials.push_back({f, amp, t60});
        } else {
            // An off-centre mode is a degenerate pair; real heads split it slightly.
            partials.push_back({f * 0.998, amp / 2, t60});
            partials.push_back({f * 1.002, amp / 2, t60});
        }
    }
    double sum = 0;
    for (const auto& pt : partials)
        sum += pt.amp;
    for (auto& pt : partials)
        pt.amp /= sum;
    return partials;
}

// The drum's skin and shell resonances above its lowest modes. Where they lie
// and how long they ring belongs to the drum (drawn from its fundamental);
// how strongly each one is struck belongs to the stroke (drawn from rng).
void addHighModes(std::vector<Partial>& partials, const MembraneParams& p, double pitchScale, Prng& rng)
{
    if (p.highModes <= 0 || p.highAmt <= 0)
        return;
    Prng drum(Prng::seedFromName("drum") ^ static_cast<std::uint64_t>(std::lround(p.f0 * 1000.0)));
    // They thin out above highHiHz rather than stop there: placed up to half an octave beyond it, with a
    // steep roll-off (-3 dB at highHiHz), so that the spectrum has no hard top edge.
    const double logLo = std::log(p.highLoHz), logHi = std::log(1.5 * p.highHiHz);
    std::vector<Partial> high;
    double sum = 0;
    for (int k = 0; k < p.highModes; ++k) {
        // Spread evenly on a log scale, each jittered within its slot.
        const double slot = (static_cast<double>(k) + drum.range(0.1, 0.9)) / p.highModes;
        const double f = std::exp(logLo + slot * (logHi - logLo));
        const double octaves = std::log2(f / 1000.0);
        const double t60 = p.highT60 * std::pow(2.0, -0.5 * octaves) * drum.range(0.7, 1.3);
        const double top = std::pow(f / p.highHiHz, 4.0);
        const double level =
            std::pow(10.0, p.highTilt * octaves / 20.0) * drum.range(0.3, 1.0) / std::sqrt(1.0 + top * top);
        const double amp = level * rng.range(0.4, 1.0);
        // The close resonances do not start in step, or their sum would be one sharp spike.
        high.push_back({f * pitchScale, amp, t60, rng.range(0.0, 2.0 * kPi)});
        sum += amp;
    }
    for (auto& pt : high) {
        pt.amp *= p.highAmt / sum;
        partials.push_back(pt);
    }
}

void addModes(std::vector<double>& out, const MembraneParams& p, const std::vector<Partial>& partials, double fs)
{
    const double tau = std::max(p.glideMs, 1.0) / 1000.0;
    const std::size_t n = out.size();
    for (const auto& pt : partials) {
        const double decay = std::exp(-kLn1000 / (pt.t60 * fs));
        std::complex<double> z = std::polar(1.0, pt.phase);  // phase 0: a sine from rest
        double amp = pt.amp;
        const double floor = pt.amp * 1e-5;
        if (pt.phase != 0.0) {
            const auto swell = std::min(n, static_cast<std::size_t>(8 * kSwellS * fs));
            for (std::size_t j = 0; j < swell; ++j)
                out[j] -= amp * std::exp(-static_cast<double>(j) / (kSwellS * fs)) * std::pow(decay, j) *
                          std::sin(pt.phase + 2.0 * kPi * pt.freq * (1.0 + p.glide) * static_cast<double>(j) / fs);
        }
        for (std::size_t i = 0; i < n && amp > floor; i += kGlideBlock) {
            const double t = (static_cast<double>(i) + kGlideBlock / 2.0) / fs;
            const double f = pt.freq * (1.0 + p.glide * std::exp(-t / tau));
            const std::complex<double> w = std::polar(1.0, 2.0 * kPi * f / fs);
            const std::size_t end = std::min(n, i + kGlideBlock);
            for (std::size_t j = i; j < end; ++j) {
                out[j] += amp * z.imag();
                z *= w;
                amp *= decay;
            }
            z /= std::abs(z);
        }
    }
}

}  // namespace

std::vector<double> MembraneStroke::render(const MembraneParams& p, double lengthS, std::uint64_t seed, double fs,
    double pitchScale)
{
    const auto n = static_cast<std::size_t>(std::lround(lengthS * fs));
    std::vector<double> out(n, 0.0);
    const double f0 = p.f0 * pitchScale;
    Prng rng(seed);
    std::vector<Partial> partials = modalPartials(p, f0, fs);
    Prng strike(seed ^ 0x5851f42d4c957f2dULL);
    addHighModes(partials, p, pitchScale, strike);
    addModes(out, p, partials, fs);

    // Noise amounts are relative to the modal part's peak.
    double modalPeak = 0;
    for (double v : out)
        modalPeak = std::max(modalPeak, std::abs(v));
    const double scale = modalPeak > 0 ? modalPeak : 1.0;

    // Head body noise: noise ringing in the bands of the first eight modes.
    // Each band is two band-passes in a row, so that far from its mode the
    // band falls 12 dB per octave and no hiss is left above the drum's ring.
    if (p.bodyNoiseAmt > 0) {
        constexpr double q = 10.0;
        std::vector<Biquad> bands;
        std::vector<double> weights;
        double wsum = 0;
        const auto modes = MembraneModes::all();
        const auto bandCount = static_cast<std::size_t>(std::clamp(p.modes, 1, 8));
        for (std::size_t k = 0; k < bandCount; ++k) {
            const double f = f0 * MembraneModes::ratio(modes[k]);
            const double w = std::abs(MembraneModes::shape(modes[k], p.strikePos)) *
                             (modes[k].m == 0 ? 1.0 : p.asym / modes[k].m) * contactGain(f, p.contactMs);
            bands.push_back(Biquad::bandpass(f, q, fs));
            bands.push_back(Biquad::bandpass(f, q, fs));
            // Two equal band-passes pass half the noise bandwidth of one.
            weights.push_back(w * bandNorm(f, 2.0 * q, fs));
            wsum += w;
        }
        const double tau = p.bodyNoiseMs / 3000.0;
        const auto len = std::min(n, static_cast<std::size_t>(p.bodyNoiseMs / 1000.0 * 3 * fs));
        for (std::size_t i = 0; i < len; ++i) {
            const double x = rng.bipolar() * std::sqrt(3.0);
            double y = 0;
            for (std::size_t b = 0; b < weights.size(); ++b)
                y += weights[b] * bands[2 * b + 1].process(bands[2 * b].process(x));
            out[i] += scale * p.bodyNoiseAmt / wsum * burst(static_cast<double>(i) / fs, 0.001, tau) * y;
        }
    }

    // Skin noise: the hand's rub on the head, low-passed (4th order) by the contact.
    if (p.skinAmt > 0) {
        const double fc = std::clamp(1.4 / (p.contactMs / 1000.0), 500.0, 9000.0);
        Biquad lp1 = Biquad::lowpass(fc, 0.5412, fs), lp2 = Biquad::lowpass(fc, 1.3066, fs);
        const double norm = 1.0 / std::sqrt(1.03 * fc / (fs / 2));
        const auto len = std::min(n, static_cast<std::size_t>(0.12 * fs));
        for (std::size_t i = 0; i < len; ++i) {
            const double x = rng.bipolar() * std::sqrt(3.0);
            out[i] += scale * p.skinAmt * norm * burst(static_cast<double>(i) / fs, 0.0003, 0.012) *
                      lp2.process(lp1.process(x));
        }
    }

    // Slap: a band-passed burst, the crack of fingers on the rim area.
    if (p.noiseAmt > 0) {
        Biquad bp = Biquad::bandpass(p.noiseF * pitchScale, p.noiseQ, fs);
        const double norm = bandNorm(p.noiseF, p.noiseQ, fs);
        const double tau = p.noiseMs / 3000.0;
        const auto len = std::min(n, static_cast<std::size_t>(p.noiseMs / 1000.0 * 4 * fs));
        for (std::size_t i = 0; i < len; ++i) {
            const double x = rng.bipolar() * std::sqrt(3.0);
            out[i] += kSlapScale * scale * p.noiseAmt * norm * burst(static_cast<double>(i) / fs, 0.0003, tau) *
                      bp.process(x);
        }
    }

    // Contact transient: the skin's crack as the hand meets it, about a millisecond of
    // noise above 1 kHz, shorter for a sharper contact.
    if (p.contactAmt > 0) {
        Biquad hp = Biquad::highpass(1000.0, 0.707, fs);
        Biquad lp = Biquad::lowpass(std::clamp(8.0 / (p.contactMs / 1000.0), 3000.0, 12000.0), 0.707, fs);
        const double tau = std::clamp(p.contactMs, 0.3, 5.0) / 2000.0;
        const auto len = std::min(n, static_cast<std::size_t>(tau * 8 * fs));
        for (std::size_t i = 0; i < len; ++i) {
            const double x = rng.bipolar() * std::sqrt(3.0);
            out[i] +=
                scale * p.contactAmt * burst(static_cast<double>(i) / fs, 0.0001, tau) * lp.process(hp.process(x));
        }
    }

    // Beater click: 1.5 ms of Hann-windowed noise.
    if (p.clickAmt > 0) {
        const auto len = std::min(n, static_cast<std::size_t>(0.0015 * fs));
        for (std::size_t i = 0; i < len; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(len));
            out[i] += scale * p.clickAmt * w * rng.bipolar() * std::sqrt(3.0);
        }
    }

    // Shell or frame resonance.
    if (p.bodyF > 0 && p.bodyAmt > 0) {
        const double decay = kLn1000 / p.bodyT60;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / fs;
            out[i] += scale * p.bodyAmt * std::exp(-decay * t) * std::sin(2.0 * kPi * p.bodyF * pitchScale * t);
        }
    }

    return out;
}
