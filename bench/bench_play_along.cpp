// What listening costs during a lesson: the app's play along (the session
// reading the microphone every display frame, the listener, the judge)
// over one second of the Rebana lesson's pattern, played 20 ms late with a
// little noise, read 800 frames a display frame at 60 frames a second. The
// figure per iteration over one second is the share of one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/lesson_play_along.h"
#include "assets/wav_file.h"
#include "audio/listen/lesson_passes.h"
#include "audio/listen/stroke_set.h"

namespace {

constexpr int kRate = Microphone::kRate;
constexpr int kFps = 60;

// A microphone that serves a take, a display frame's worth at each read, round and round.
class LoopingMicrophone : public Microphone {
public:
    explicit LoopingMicrophone(std::vector<float> take) : take_(std::move(take)) {}
    bool open() override { return true; }
    std::size_t read(std::span<float> out) override
    {
        // The session reads once a frame (a read shorter than it asked for ends it): a frame's worth each time.
        const std::size_t n = std::min<std::size_t>(out.size(), kRate / kFps);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = take_[(at_ + i) % take_.size()];
        at_ += n;
        return n;
    }
    void close() override {}
    const std::string& error() const override { return error_; }
    std::size_t dropped() const override { return 0; }

private:
    std::vector<float> take_;
    std::size_t at_ = 0;
    std::string error_;
};

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_PlayAlongLessonSecond(benchmark::State& state)
{
    const std::string notes = fileText(std::string(TABUH_ASSET_DIR) + "/videos/Rebana.notes");
    const auto passes = LessonPasses::parse(notes);
    const double lengthS = passes.back().end + 2;
    std::vector<float> take(static_cast<std::size_t>(lengthS * kRate));
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    for (auto& v : take)
        v = noise(random);
    for (const auto& p : passes)
        for (const auto& n : p.notes) {
            const auto x = WavFile::toFloat(WavFile::readFile(
                std::string(TABUH_ASSET_DIR) + "/sounds/" + std::string(StrokeSet::name(n.stroke)) + ".wav")
                                                .samples);
            const auto at = static_cast<std::size_t>((n.time + 0.020) * kRate);
            for (std::size_t i = 0; i < x.size() && at + i < take.size(); ++i)
                take[at + i] += x[i];
        }
    LoopingMicrophone mic(std::move(take));
    LessonPlayAlong along(&mic, nullptr);
    along.start("Rebana", notes);
    long frame = 0;
    std::size_t most = 0;  // the most passes judged in one round of the lesson (a round's end seeks back to 0)
    for (auto _ : state) {
        for (int f = 0; f < kFps; ++f, ++frame)
            along.frame(std::fmod(static_cast<double>(frame) / kFps, lengthS), true);
        most = std::max(most, along.passes().size());
    }
    state.counters["passes_judged"] = static_cast<double>(most);
}
BENCHMARK(BM_PlayAlongLessonSecond)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
