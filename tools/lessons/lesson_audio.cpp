#include "lesson_audio.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A wood-block-like tick: a decaying sine with a little second partial.
std::vector<float> tick(bool accent)
{
    const int n = WavFile::kSampleRate * 60 / 1000;
    const double f = accent ? 2200.0 : 1700.0;
    std::vector<float> out(std::size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / WavFile::kSampleRate;
        const double env = std::exp(-t / 0.012) * std::min(1.0, t / 0.0005);
        const float v = float(env * (0.8 * std::sin(2 * kPi * f * t) + 0.2 * std::sin(2 * kPi * 2.7 * f * t)));
        out[std::size_t(i) * 2] = out[std::size_t(i) * 2 + 1] = v;
    }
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

}  // namespace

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
    float peak = 0;
    for (float v : mixbuf)
        peak = std::max(peak, std::fabs(v));
    const float kCeiling = 0.89f;  // about -1 dBFS
    if (peak > kCeiling)
        for (float& v : mixbuf)
            v *= kCeiling / peak;

    WavData out;
    out.channels = 2;
    out.sampleRate = WavFile::kSampleRate;
    out.samples = WavFile::toInt16(mixbuf);
    return out;
}
