#include "lesson_audio.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <stdexcept>

#include "audio/listen/lesson_tick.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The lesson's tick as interleaved stereo.
std::vector<float> tick(bool accent)
{
    const std::vector<float> mono = LessonTick::samples(accent, WavFile::kSampleRate);
    std::vector<float> out(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        out[2 * i] = out[2 * i + 1] = mono[i];
    return out;
}

// A stroke sound as interleaved stereo floats.
std::vector<float> stereo(const WavData& w)
{
    const std::vector<float> f = WavFile::toFloat(w.samples);
    if (w.channels == 2)
        return f;
    std::vector<float> out(f.size() * 2);
    for (std::size_t i = 0; i < f.size(); ++i)
        out[2 * i] = out[2 * i + 1] = f[i];
    return out;
}

// One second-order section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Scales the signal so that no sample passes the ceiling, with a gain that
// falls ahead of each peak (over the look-ahead) and recovers slowly.
std::vector<float> limited(const std::vector<float>& in, double ceiling)
{
    const std::size_t frames = in.size() / 2;
    constexpr std::size_t kAhead = 96;                                      // 2 ms at 48 kHz
    const double release = std::exp(-1.0 / (0.08 * WavFile::kSampleRate));  // 80 ms
    std::vector<double> need(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double p = std::max(std::fabs(in[2 * i]), std::fabs(in[2 * i + 1]));
        need[i] = p > ceiling ? ceiling / p : 1.0;
    }
    // The smallest gain needed within the look-ahead, eased back up towards 1.
    std::vector<double> env(frames);
    std::deque<std::size_t> window;  // indices of rising need values
    double e = 1.0;
    for (std::size_t i = 0; i < frames + kAhead; ++i) {
        if (i < frames) {
            while (!window.empty() && need[window.back()] >= need[i])
                window.pop_back();
            window.push_back(i);
        }
        if (i < kAhead)
            continue;
        const std::size_t at = i - kAhead;
        while (window.front() < at)
            window.pop_front();
        e = std::min(need[window.front()], 1.0 - (1.0 - e) * release);
        env[at] = e;
    }
    // Averaging the last kAhead values keeps every peak under the ceiling
    // (all of them are at most its need) and turns steps into ramps.
    std::vector<float> out(in.size());
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        sum += env[i] - (i >= kAhead ? env[i - kAhead] : 1.0);
        const double g = (sum + double(kAhead)) / double(kAhead);
        out[2 * i] = float(in[2 * i] * g);
        out[2 * i + 1] = float(in[2 * i + 1] * g);
    }
    return out;
}

}  // namespace

double LessonAudio::loudnessLufs(const std::vector<float>& in)
{
    // K-weighting at 48 kHz: a high shelf, then a high pass.
    Biquad shelf[2], high[2];
    for (int c = 0; c < 2; ++c) {
        shelf[c] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
        high[c] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    }
    const std::size_t frames = in.size() / 2;
    constexpr std::size_t kStep = WavFile::kSampleRate / 10;  // blocks of 400 ms every 100 ms
    std::vector<double> quarter;                              // mean square of each 100 ms, both channels summed
    double acc = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const double k = high[c].run(shelf[c].run(in[2 * i + std::size_t(c)]));
            acc += k * k;
        }
        if ((i + 1) % kStep == 0) {
            quarter.push_back(acc / double(kStep));
            acc = 0;
        }
    }
    std::vector<double> blocks;
    for (std::size_t q = 3; q < quarter.size(); ++q)
        blocks.push_back((quarter[q - 3] + quarter[q - 2] + quarter[q - 1] + quarter[q]) / 4.0);
    auto lufs = [](double ms) { return -0.691 + 10.0 * std::log10(std::max(ms, 1e-20)); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double b : blocks)
            if (lufs(b) > gate)
                sum += b, ++n;
        return n ? sum / n : 0.0;
    };
    const double ungated = gatedMean(-70.0);
    if (ungated <= 0)
        return -70.0;
    return lufs(gatedMean(std::max(-70.0, lufs(ungated) - 10.0)));
}

double LessonAudio::truePeakDb(const std::vector<float>& in)
{
    // Four phases of a windowed sinc, 12 taps each.
    constexpr int kUp = 4, kTaps = 12;
    double fir[kUp][kTaps];
    for (int p = 0; p < kUp; ++p)
        for (int k = 0; k < kTaps; ++k) {
            const double x = (k - kTaps / 2 + 1) - double(p) / kUp;
            const double sinc = std::fabs(x) < 1e-9 ? 1.0 : std::sin(kPi * x) / (kPi * x);
            const double w = 0.5 + 0.5 * std::cos(kPi * x / (kTaps / 2));
            fir[p][k] = sinc * w;
        }
    // No phase can gain more than its taps' sum of magnitudes: where even
    // that cannot pass the peak found so far, the samples are skipped.
    double gainBound = 0;
    for (const auto& phase : fir) {
        double g = 0;
        for (double v : phase)
            g += std::fabs(v);
        gainBound = std::max(gainBound, g);
    }
    const std::size_t frames = in.size() / 2;
    double peak = 0;
    for (std::size_t i = kTaps; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            double local = 0;
            for (int k = 0; k < kTaps; ++k)
                local = std::max(local, double(std::fabs(in[2 * (i - std::size_t(k)) + std::size_t(c)])));
            if (local * gainBound <= peak)
                continue;
            for (int p = 0; p < kUp; ++p) {
                double v = 0;
                for (int k = 0; k < kTaps; ++k)
                    v += fir[p][k] * in[2 * (i - std::size_t(k)) + std::size_t(c)];
                peak = std::max(peak, std::fabs(v));
            }
        }
    return 20.0 * std::log10(std::max(peak, 1e-10));
}

WavData LessonAudio::mix(const LessonPlan& plan, const std::string& soundsDir)
{
    std::map<int, std::vector<float>> strokes;
    for (int i = 0; i < int(plan.lesson().strokes.size()); ++i)
        strokes[i] = stereo(WavFile::readFile(soundsDir + "/" + plan.lesson().strokes[std::size_t(i)].sound + ".wav"));
    const std::vector<float> ticks[2] = {tick(false), tick(true)};

    const std::size_t frames = std::size_t(std::ceil(plan.durationS() * WavFile::kSampleRate));
    std::vector<float> mixbuf(frames * 2, 0.0f);
    for (const auto& s : plan.sounds()) {
        const std::vector<float>& src = s.stroke < 0 ? ticks[s.accent ? 1 : 0] : strokes[s.stroke];
        const std::size_t at = std::size_t(std::llround(s.timeS * WavFile::kSampleRate)) * 2;
        for (std::size_t i = 0; i < src.size() && at + i < mixbuf.size(); ++i)
            mixbuf[at + i] += float(s.gain) * src[i];
    }

    // Gain to the target loudness, the limiter's ceiling lowered until the
    // true peak is under its own; a few rounds settle both, each lowering
    // the ceiling only as far as the last one's overshoot.
    double gain = std::pow(10.0, (kTargetLufs - loudnessLufs(mixbuf)) / 20.0);
    double ceiling = std::pow(10.0, (kTruePeakCeilingDb - 0.5) / 20.0);
    std::vector<float> out;
    bool settled = false;
    for (int round = 0; round < 16 && !settled; ++round) {
        std::vector<float> scaled(mixbuf.size());
        for (std::size_t i = 0; i < mixbuf.size(); ++i)
            scaled[i] = float(mixbuf[i] * gain);
        out = limited(scaled, ceiling);
        const double lufs = loudnessLufs(out), peak = truePeakDb(out);
        settled = std::fabs(lufs - kTargetLufs) < 0.1 && peak <= kTruePeakCeilingDb;
        if (settled)
            break;
        gain *= std::pow(10.0, (kTargetLufs - lufs) / 20.0);
        if (peak > kTruePeakCeilingDb)
            ceiling *= std::pow(10.0, (kTruePeakCeilingDb - peak - 0.05) / 20.0);
    }

    if (!settled)
        throw std::runtime_error("the sound track's loudness does not settle at the target");

    WavData wav;
    wav.channels = 2;
    wav.sampleRate = WavFile::kSampleRate;
    wav.samples = WavFile::toInt16(out);
    return wav;
}
