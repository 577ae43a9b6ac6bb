// Tests of the stroke figures: first that each measurement reads what it
// should on signals whose answer is known, then that every built stroke
// keeps inside its hard limits (brightness of the attack, pitch fall, what a
// small speaker keeps, a tak's ring, the spread of loudness between strokes)
// and keeps what makes it an instrument (tonal slaps, no hiss tail, jingles
// that shimmer).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "assets/wav_file.h"
#include "loudness.h"
#include "prng.h"
#include "stroke_figures.h"
#include "stroke_table.h"

namespace {

constexpr double kRate = StrokeFigures::kRate;
constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------
// [SECTION] Known signals
// ---------------------------------------------------------------------------

// A sum of decaying sines from rest: {Hz, amplitude, T60 s}, with an optional pitch fall
// f(t) = f (1 + glide e^(-t / tau)) shared by all of them.
struct Partial {
    double hz, amp, t60;
};

std::vector<float> partials(std::initializer_list<Partial> list, double seconds, double glide = 0, double tau = 0.1)
{
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> x(n, 0.0f);
    for (const auto& p : list) {
        double phase = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            x[i] += static_cast<float>(p.amp * std::exp(-6.907755 * t / p.t60) * std::sin(phase));
            phase += 2.0 * kPi * p.hz * (1.0 + glide * std::exp(-t / tau)) / kRate;
        }
    }
    return x;
}

std::vector<float> whiteNoise(double seconds, double amp, double t60)
{
    Prng rng(7);
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(amp * std::exp(-6.907755 * static_cast<double>(i) / kRate / t60) * rng.bipolar());
    return x;
}

struct HighShareCase {
    const char* label;
    std::vector<float> (*make)();
    double minDb, maxDb;
};

const HighShareCase kHighShares[] = {
    // A low sine starting from rest has no attack above 2 kHz at all.
    {"LowSine",
        [] {
            return partials({{100, 0.5, 1.0}}, 0.5);
        },
        -300, -44},
    // Half the power of two equal sines lies above 2 kHz.
    {"EqualSinesAcross2k",
        [] {
            return partials({{500, 0.3, 5.0}, {6000, 0.3, 5.0}}, 0.5);
        },
        -3.5, -2.5},
    // White noise: the share of its band above 2 kHz (22/24), less the filter's skirt.
    {"WhiteNoise", [] { return whiteNoise(0.5, 0.3, 5.0); }, -1.2, -0.1},
};

class HighShareOf : public testing::TestWithParam<HighShareCase> {};

TEST_P(HighShareOf, ReadsTheShareAbove2kHz)
{
    const double db = StrokeFigures::highShare15Db(GetParam().make());
    EXPECT_GE(db, GetParam().minDb);
    EXPECT_LE(db, GetParam().maxDb);
}

INSTANTIATE_TEST_SUITE_P(KnownSignals, HighShareOf, testing::ValuesIn(kHighShares),
    [](const testing::TestParamInfo<HighShareCase>& info) { return std::string(info.param.label); });

struct PitchCase {
    const char* label;
    double hz, glide, tauS;
    bool withSecondMode;
};

const PitchCase kPitches[] = {
    {"Steady", 100, 0.0, 0.1, false},
    {"SlowFallBass", 55, 0.15, 0.12, true},
    {"FastFallTom", 120, 0.25, 0.05, true},
    {"SmallFallHand", 320, 0.04, 0.08, true},
};

class PitchFallOf : public testing::TestWithParam<PitchCase> {};

TEST_P(PitchFallOf, MatchesTheGlideItWasMadeWith)
{
    const auto& c = GetParam();
    const auto x = c.withSecondMode ? partials({{c.hz, 0.5, 1.0}, {c.hz * 1.594, 0.4, 0.6}}, 0.6, c.glide, c.tauS)
                                    : partials({{c.hz, 0.5, 1.0}}, 0.6, c.glide, c.tauS);
    // The mean frequency over each window of the measurement.
    auto mean = [&](double a, double b) {
        return 1.0 + c.glide * c.tauS * (std::exp(-a / c.tauS) - std::exp(-b / c.tauS)) / (b - a);
    };
    const double expected = 1.0 - mean(0.235, 0.265) / mean(0.015, 0.045);
    EXPECT_NEAR(StrokeFigures::pitchFall(x, c.hz), expected, 0.003);
}

INSTANTIATE_TEST_SUITE_P(KnownSignals, PitchFallOf, testing::ValuesIn(kPitches),
    [](const testing::TestParamInfo<PitchCase>& info) { return std::string(info.param.label); });

TEST(LoudnessMeter, ReadsAFullScaleSineAtMinus3Lufs)
{
    // A 997 Hz sine at full scale reads -3.01 LUFS on a broadcast meter; 20 dB down reads 20 LU less.
    for (double amp : {1.0, 0.1}) {
        std::vector<double> x(static_cast<std::size_t>(kRate));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = amp * std::sin(2.0 * kPi * 997.0 * static_cast<double>(i) / kRate);
        EXPECT_NEAR(Loudness::maxMomentary(x), -3.01 + 20.0 * std::log10(amp), 0.05) << amp;
    }
    EXPECT_EQ(Loudness::maxMomentary(std::vector<double>(1000, 0.0)), -200.0);
}

TEST(LoudnessMeter, AShortSoundCountsItsSilenceAfter)
{
    // 100 ms of a sine in a 400 ms window: a quarter of the energy, 6 LU under the steady sine.
    std::vector<double> x(static_cast<std::size_t>(0.1 * kRate));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(2.0 * kPi * 997.0 * static_cast<double>(i) / kRate);
    EXPECT_NEAR(Loudness::maxMomentary(x), -3.01 - 6.02, 0.1);
}

TEST(HighPassLoss, IsSmallAbove200HzAndLargeBelow)
{
    struct Case {
        double hz, minDb, maxDb;
    };
    for (const Case c : {Case{1000, 0.0, 0.2}, Case{400, 0.0, 1.0}, Case{50, 30, 60}}) {
        const auto x = partials({{c.hz, 0.5, 5.0}}, 1.0);
        const double loss = StrokeFigures::highPassLossDb(x);
        EXPECT_GE(loss, c.minDb) << c.hz;
        EXPECT_LE(loss, c.maxDb) << c.hz;
    }
}

TEST(DecayTo40dB, FollowsTheT60)
{
    // -40 dB is two thirds of a T60 for an exponential decay.
    for (double t60 : {0.15, 0.3, 0.9}) {
        const auto x = partials({{800, 0.5, t60}}, 1.2);
        EXPECT_NEAR(StrokeFigures::decayTo40dB(x), t60 * 2.0 / 3.0, 0.008) << t60;
    }
}

TEST(Flatness, TellsNoiseFromTone)
{
    EXPECT_GT(StrokeFigures::flatness(whiteNoise(0.4, 0.3, 5.0), 0.0, 0.1, 200, 12000), 0.4);
    EXPECT_LT(StrokeFigures::flatness(partials({{700, 0.3, 5}, {1900, 0.3, 5}}, 0.4), 0.0, 0.1, 200, 12000), 0.01);
}

// ---------------------------------------------------------------------------
// [SECTION] The built strokes
// ---------------------------------------------------------------------------

struct Measured {
    const StrokeDef* def;
    StrokeFigures::Figures figures;
};

// Every stroke of the catalogue measured once (from the files the build wrote), printed as a table.
const std::vector<Measured>& measuredStrokes()
{
    static const std::vector<Measured> all = [] {
        std::vector<Measured> out;
        for (const auto& def : StrokeTable::all()) {
            const auto wav = WavFile::readFile(std::string(TABUH_SOUND_DIR) + "/" + def.name + ".wav");
            const auto* m = std::get_if<MembraneParams>(&def.sound);
            const bool pitched = def.kind == StrokeKind::Open || def.kind == StrokeKind::Deep;
            out.push_back({&def, StrokeFigures::measure(WavFile::toFloat(wav.samples), pitched && m ? m->f0 : 0)});
        }
        for (const auto& s : out)
            std::printf("%-16s hi15 %6.1f dB  fall %5.1f %%  hp200 %5.1f dB  decay %4.0f ms  %6.1f LUFS\n", s.def->name,
                s.figures.highShare15Db, 100 * s.figures.pitchFall, s.figures.highPassLossDb, 1000 * s.figures.decay40S,
                s.figures.loudnessLufs);
        return out;
    }();
    return all;
}

// A figure's hard limits for the strokes of some kinds.
struct Limit {
    const char* label;
    double (*figure)(const StrokeFigures::Figures&);
    bool (*applies)(StrokeKind);
    double lo, hi;
};

bool membrane(StrokeKind k) { return k == StrokeKind::Open || k == StrokeKind::Deep; }

const Limit kLimits[] = {
    {"AttackAbove2kHz", [](const auto& f) { return f.highShare15Db; }, membrane, -23, -10},
    {"DeepPitchFall", [](const auto& f) { return f.pitchFall; }, [](StrokeKind k) { return k == StrokeKind::Deep; },
        0.05, 0.15},
    {"OpenPitchFall", [](const auto& f) { return f.pitchFall; }, [](StrokeKind k) { return k == StrokeKind::Open; },
        0.0, 0.08},
    {"SmallSpeakerLoss", [](const auto& f) { return f.highPassLossDb; }, [](StrokeKind) { return true; }, 0, 9},
    {"TakRing", [](const auto& f) { return f.decay40S; }, [](StrokeKind k) { return k == StrokeKind::Tak; }, 0.110,
        0.220},
    // A slap rings with tonal high modes rather than being a burst of noise.
    {"TakIsTonal", [](const auto& f) { return f.flatness100; }, [](StrokeKind k) { return k == StrokeKind::Tak; }, 0,
        0.003},
    // What is left above 5 kHz 50-100 ms after a drum stroke is the drum's ring, not hiss.
    {"NoHissTail", [](const auto& f) { return f.hissDbfs; }, membrane, -300, -80},
    // A jingle's tail is a shimmer of ever-different partials, not a chord of fixed lines.
    {"JingleTailShimmers", [](const auto& f) { return f.tailFlatness; },
        [](StrokeKind k) { return k == StrokeKind::Jingle; }, 0.01, 1},
};

class StrokeLimit : public testing::TestWithParam<Limit> {};

TEST_P(StrokeLimit, HoldsForEveryStrokeItAppliesTo)
{
    const Limit& limit = GetParam();
    int checked = 0;
    for (const auto& s : measuredStrokes()) {
        if (!limit.applies(s.def->kind))
            continue;
        ++checked;
        const double v = limit.figure(s.figures);
        EXPECT_GE(v, limit.lo) << s.def->name;
        EXPECT_LE(v, limit.hi) << s.def->name;
    }
    EXPECT_GE(checked, 2);
}

INSTANTIATE_TEST_SUITE_P(Strokes, StrokeLimit, testing::ValuesIn(kLimits),
    [](const testing::TestParamInfo<Limit>& info) { return std::string(info.param.label); });

TEST(StrokeLoudness, SpreadsAtMost6LU)
{
    double lo = 1e9, hi = -1e9;
    for (const auto& s : measuredStrokes()) {
        lo = std::min(lo, s.figures.loudnessLufs);
        hi = std::max(hi, s.figures.loudnessLufs);
    }
    RecordProperty("spreadLU", std::to_string(hi - lo));
    EXPECT_LE(hi - lo, 6.0);
    EXPECT_EQ(measuredStrokes().size(), 13u);
}

}  // namespace
