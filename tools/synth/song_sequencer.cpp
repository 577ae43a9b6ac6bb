/*
 * Turns a song's step patterns and note rows into an interleaved stereo buffer. For each bar the
 * section's patterns are merged with a variation and a fill, and each hit is mixed straight into
 * the two channels from cached stroke variants. Melody and answer notes are only collected on that
 * pass; they are rendered afterwards, because a note's length depends on when the next one starts.
 * The finished mix is high-passed and then levelled. Hits and notes draw from one seeded
 * generator, so the order of the work is part of the result.
 */
#include "song_sequencer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "biquad.h"
#include "limiter.h"
#include "plucked_string.h"
#include "prng.h"
#include "stroke_table.h"

namespace {

constexpr double kFs = StrokeTable::kSampleRate;
constexpr int kSteps = 16;

// A character other than X, x or o is a rest, so a mistyped letter in a pattern is silent and
// raises no error.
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

// The track supplies a stroke's gain and pan, so a pattern without one cannot be placed. If a
// stroke were listed twice, the first entry would win.
const SongTrack& trackOf(const SongDef& song, const std::string& stroke)
{
    for (const auto& t : song.tracks)
        if (stroke == t.stroke)
            return t;
    throw std::invalid_argument(std::string(song.name) + ": pattern for '" + stroke + "', which has no track");
}

// Splitting on white space lets a row be spaced freely, but a silent bar still has to spell out
// sixteen hyphens.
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

// The songs' peak (-6 dBFS): the strokes played over a song keep their room above it.
constexpr double kCeiling = 0.5;

// Every hit and note is heard again this much later from the mirrored side, this much softer.
constexpr double kEchoMs = 13.0;
constexpr double kEchoGain = 0.32;

// Adds mono source into the stereo mix at a sample offset, with a pan.
void placeOnce(std::vector<double>& left, std::vector<double>& right, const std::vector<float>& src, long start,
    double gain, double pan)
{
    // Maps pan -1..1 to an angle of 0..pi/2, so the squares of gl and gr sum to the square of
    // gain. At -1 the sound is fully left; at 0 each side gets about 0.707 of it.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    const double gl = gain * std::cos(angle), gr = gain * std::sin(angle);
    for (std::size_t i = 0; i < src.size(); ++i) {
        // A start before zero loses just the samples ahead of the mix, and a sound that rings past
        // the end is cut there.
        const long at = start + static_cast<long>(i);
        if (at < 0)
            continue;
        if (at >= static_cast<long>(left.size()))
            break;
        left[static_cast<std::size_t>(at)] += gl * src[i];
        right[static_cast<std::size_t>(at)] += gr * src[i];
    }
}

// Adds mono source with its echo from the other side.
void place(std::vector<double>& left, std::vector<double>& right, const std::vector<float>& src, long start,
    double gain, double pan)
{
    placeOnce(left, right, src, start, gain, pan);
    // A centred sound has no opposite side, so its echo goes to 0.6 on the right. Others are
    // mirrored and widened: 0.25 becomes -0.35, while -0.85 would become 1.19 and is clamped to 1.
    const double mirrored = pan == 0.0 ? 0.6 : -std::clamp(pan * 1.4, -1.0, 1.0);
    placeOnce(left, right, src, start + std::lround(kEchoMs * kFs / 1000.0), gain * kEchoGain, mirrored);
}

struct MelodyNote {
    double timeMs;
    double freq;
    bool answer;
};

// Lays patterns over others: each takes the place of the same stroke's, or joins them.
void overlay(std::vector<SongPattern>& out, const std::vector<SongPattern>& over)
{
    for (const auto& f : over) {
        auto same = std::find_if(out.begin(), out.end(),
            [&](const SongPattern& p) { return std::string(p.stroke) == f.stroke; });
        if (same != out.end())
            *same = f;
        else
            out.push_back(f);
    }
}

// The patterns of one bar: the section's, varied for that bar, with the fill in its last bar.
std::vector<SongPattern> patternsOfBar(const SongSection& section, int b)
{
    // Works on a copy, since the overlays change it. The fill goes on last and so wins over a
    // variation of the same stroke. With three variations, bar 4 of a section takes the first
    // again (3 % 3 = 0).
    std::vector<SongPattern> out = section.patterns;
    if (!section.variations.empty())
        overlay(out, section.variations[static_cast<std::size_t>(b) % section.variations.size()]);
    if (b + 1 == section.bars)
        overlay(out, section.fill);
    return out;
}

}  // namespace

const std::vector<float>& SongSequencer::variant(const std::string& stroke, int index)
{
    // The first request for a stroke renders its whole set, so index must be below kVariants. The
    // list is then left alone, and std::map keeps entries in place, so the returned reference
    // stays valid while other strokes are added.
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
    // Each sounding hit draws its level, then its time, then its variant, and rests draw nothing.
    // Adding or removing one hit therefore shifts the draws of everything that follows it.
    Prng rng(Prng::seedFromName(song.name));
    std::vector<MelodyNote> melody;
    onsets_.clear();

    int bar = 0;
    for (const auto& section : song.sections) {
        for (int b = 0; b < section.bars; ++b, ++bar) {
            // Counts bars over the whole song, not the section: with startMs 640 and stepMs 250,
            // bar 1 starts at 640 + 4000 = 4640 ms.
            const double barMs = song.startMs + bar * kSteps * song.stepMs;
            for (const auto& pattern : patternsOfBar(section, b)) {
                const std::string steps = pattern.steps;
                if (steps.size() != kSteps)
                    throw std::invalid_argument(std::string(song.name) + ": pattern '" + steps + "' for " +
                                                pattern.stroke + " is not 16 steps");
                const SongTrack& track = trackOf(song, pattern.stroke);
                for (int s = 0; s < kSteps; ++s) {
                    const double velocity = velocityOf(steps[static_cast<std::size_t>(s)]);
                    if (velocity == 0.0)
                        continue;
                    // For example, an x on step 2 of a track with gain 0.45 gives 0.45 * 0.75 *
                    // 0.86, about 0.29, before the random deviation.
                    const double level =
                        track.gain * velocity * metricWeight(s) * (1.0 + song.levelVar * rng.bipolar());
                    const double t = barMs + s * song.stepMs + song.jitterMs * rng.bipolar();
                    const auto& sound = variant(pattern.stroke, rng.below(kVariants));
                    place(left, right, sound, std::lround(t * kFs / 1000.0), level, track.pan);
                    onsets_.push_back(t);
                }
            }
            // Rows are picked by the bar within the section, so each section starts again at the
            // first row and a long one wraps round.
            for (const auto* line : {&section.melody, &section.answer}) {
                if (line->empty())
                    continue;
                const auto tokens = melodyTokens(song, (*line)[static_cast<std::size_t>(b) % line->size()]);
                for (int s = 0; s < kSteps; ++s) {
                    const std::string& tok = tokens[static_cast<std::size_t>(s)];
                    if (tok != "-")
                        melody.push_back(
                            {barMs + s * song.stepMs, PluckedString::noteFrequency(tok), line == &section.answer});
                }
            }
        }
    }

    // Each note rings until the next one of its line starts (at most 3 s).
    std::stable_sort(melody.begin(), melody.end(),
        [](const MelodyNote& a, const MelodyNote& b) { return a.answer < b.answer; });
    // The stable sort puts the melody before the answer and leaves each in time order. The last
    // melody note must not take the first answer note as its successor, as that one may lie
    // earlier and make the hold negative.
    for (std::size_t k = 0; k < melody.size(); ++k) {
        const bool more = k + 1 < melody.size() && melody[k + 1].answer == melody[k].answer;
        const double nextMs = more ? melody[k + 1].timeMs : melody[k].timeMs + 3000.0;
        const double holdS = std::min(3.0, (nextMs - melody[k].timeMs) / 1000.0);
        // Adding k gives each note its own noise burst, so repeated pitches are not exact copies.
        const auto raw =
            PluckedString::render(melody[k].freq, holdS, song.melodyT60, 0.55, Prng::seedFromName(song.name) + k, kFs);
        const std::vector<float> note(raw.begin(), raw.end());
        const double level = song.melodyGain * (1.0 + 0.5 * song.levelVar * rng.bipolar());
        const double t = melody[k].timeMs + song.jitterMs * rng.bipolar();
        // The answer sits on the other side and further out: a melodyPan of 0.25 puts it at
        // -0.625.
        const double pan = melody[k].answer ? -2.5 * song.melodyPan : song.melodyPan;
        place(left, right, note, std::lround(t * kFs / 1000.0), melody[k].answer ? 0.8 * level : level, pan);
        onsets_.push_back(t);
    }
    // Hits were added pattern by pattern and notes after them, so the times are not yet in order.
    std::sort(onsets_.begin(), onsets_.end());

    // Below the bass drums' punch the mix is cut, so it carries on a small speaker too.
    for (auto* channel : {&left, &right}) {
        // These two Q values make a pair of second-order sections into one fourth-order
        // Butterworth high-pass. The filters are created anew for each channel, so no state
        // carries over from left to right.
        Biquad a = Biquad::highpass(song.lowCutHz, 0.5412, kFs), b = Biquad::highpass(song.lowCutHz, 1.3066, kFs);
        for (double& v : *channel)
            v = b.process(a.process(v));
    }

    Limiter::Settings master;
    master.targetRms = song.targetRms;
    master.ceiling = kCeiling;
    master.fadeS = song.fadeS;
    Limiter::apply(left, right, master, kFs);

    std::vector<float> out(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<float>(left[i]);
        out[2 * i + 1] = static_cast<float>(right[i]);
    }
    return out;
}
