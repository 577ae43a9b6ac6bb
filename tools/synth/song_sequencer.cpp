#include "song_sequencer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "limiter.h"
#include "plucked_string.h"
#include "prng.h"
#include "stroke_table.h"

namespace {

constexpr double kFs = StrokeTable::kSampleRate;
constexpr int kSteps = 16;

double velocityOf(char c)
{
    switch (c) {
    case 'X':
        return 1.0;
    case 'x':
        return 0.75;
    case 'o':
        return 0.45;
    default:
        return 0.0;
    }
}

// Beats carry the weight; the off-beats in between are played softer.
double metricWeight(int step)
{
    if (step % 4 == 0)
        return 1.0;
    if (step % 2 == 0)
        return 0.86;
    return 0.74;
}

const SongTrack& trackOf(const SongDef& song, const std::string& stroke)
{
    for (const auto& t : song.tracks)
        if (stroke == t.stroke)
            return t;
    throw std::invalid_argument(std::string(song.name) + ": pattern for '" + stroke + "', which has no track");
}

std::vector<std::string> melodyTokens(const SongDef& song, const std::string& bar)
{
    std::istringstream in(bar);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;)
        tokens.push_back(t);
    if (tokens.size() != kSteps)
        throw std::invalid_argument(std::string(song.name) + ": melody bar '" + bar + "' has " +
                                    std::to_string(tokens.size()) + " steps, expected 16");
    return tokens;
}

// Adds mono source into the stereo mix at a sample offset, with a pan.
void place(std::vector<double>& left, std::vector<double>& right, const std::vector<float>& src, long start,
    double gain, double pan)
{
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    const double gl = gain * std::cos(angle), gr = gain * std::sin(angle);
    for (std::size_t i = 0; i < src.size(); ++i) {
        const long at = start + static_cast<long>(i);
        if (at < 0)
            continue;
        if (at >= static_cast<long>(left.size()))
            break;
        left[static_cast<std::size_t>(at)] += gl * src[i];
        right[static_cast<std::size_t>(at)] += gr * src[i];
    }
}

struct MelodyNote {
    double timeMs;
    double freq;
};

}  // namespace

const std::vector<float>& SongSequencer::variant(const std::string& stroke, int index)
{
    auto& list = cache_[stroke];
    if (list.empty()) {
        const StrokeDef& def = StrokeTable::find(stroke);
        for (int v = 0; v < kVariants; ++v)
            list.push_back(StrokeTable::render(def, v + 1));
    }
    return list[static_cast<std::size_t>(index)];
}

std::vector<float> SongSequencer::render(const SongDef& song)
{
    const auto frames = static_cast<std::size_t>(std::lround(song.lengthS * kFs));
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    Prng rng(Prng::seedFromName(song.name));
    std::vector<MelodyNote> melody;

    int bar = 0;
    for (const auto& section : song.sections) {
        for (int b = 0; b < section.bars; ++b, ++bar) {
            const double barMs = song.startMs + bar * kSteps * song.stepMs;
            for (const auto& pattern : section.patterns) {
                const std::string steps = pattern.steps;
                if (steps.size() != kSteps)
                    throw std::invalid_argument(std::string(song.name) + ": pattern '" + steps + "' for " +
                                                pattern.stroke + " is not 16 steps");
                const SongTrack& track = trackOf(song, pattern.stroke);
                for (int s = 0; s < kSteps; ++s) {
                    const double velocity = velocityOf(steps[static_cast<std::size_t>(s)]);
                    if (velocity == 0.0)
                        continue;
                    const double level =
                        track.gain * velocity * metricWeight(s) * (1.0 + song.levelVar * rng.bipolar());
                    const double t = barMs + s * song.stepMs + song.jitterMs * rng.bipolar();
                    const auto& sound = variant(pattern.stroke, rng.below(kVariants));
                    place(left, right, sound, std::lround(t * kFs / 1000.0), level, track.pan);
                }
            }
            if (section.melody.empty())
                continue;
            const auto tokens = melodyTokens(song, section.melody[static_cast<std::size_t>(b) % section.melody.size()]);
            for (int s = 0; s < kSteps; ++s) {
                const std::string& tok = tokens[static_cast<std::size_t>(s)];
                if (tok != "-")
                    melody.push_back({barMs + s * song.stepMs, PluckedString::noteFrequency(tok)});
            }
        }
    }

    // Each melody note rings until the next one starts (at most 3 s).
    for (std::size_t k = 0; k < melody.size(); ++k) {
        const double nextMs = k + 1 < melody.size() ? melody[k + 1].timeMs : melody[k].timeMs + 3000.0;
        const double holdS = std::min(3.0, (nextMs - melody[k].timeMs) / 1000.0);
        const auto raw =
            PluckedString::render(melody[k].freq, holdS, song.melodyT60, 0.55, Prng::seedFromName(song.name) + k, kFs);
        const std::vector<float> note(raw.begin(), raw.end());
        const double level = song.melodyGain * (1.0 + 0.5 * song.levelVar * rng.bipolar());
        const double t = melody[k].timeMs + song.jitterMs * rng.bipolar();
        place(left, right, note, std::lround(t * kFs / 1000.0), level, song.melodyPan);
    }

    Limiter::Settings master;
    master.targetRms = song.targetRms;
    master.fadeS = song.fadeS;
    Limiter::apply(left, right, master, kFs);

    std::vector<float> out(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<float>(left[i]);
        out[2 * i + 1] = static_cast<float>(right[i]);
    }
    return out;
}
