/*
 * Holds the parameters of the strokes as constant data and turns a row into finished samples.
 * render derives a seed from the row's name and the variant, lets the type held in the row's sound
 * choose between the membrane and the jingle synthesiser, and passes the raw result to finish,
 * through which both routes go. Lookups hand out views of the one table and copy no row.
 */
#include "stroke_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "biquad.h"
#include "loudness.h"
#include "prng.h"

namespace {
// The tables are laid out by hand, one row a line; the formatter leaves them so.
// clang-format off

using M = MembraneParams;
using J = JingleParams;

// Unlisted fields take MembraneParams' defaults: 16 modes, strikePos 0.3,
// decayExp 1.0, contactMs 2.0, glideMs 60, asym 0.35, no noise layers.
const std::array<StrokeDef, 13> kStrokes{{
    {"Rebana_dung", 1.2, StrokeKind::Open,
     M{.f0 = 105, .strikePos = 0.35, .t60 = 0.75, .decayExp = 1.1, .contactMs = 1.8, .glide = 0.06, .glideMs = 60,
       .asym = 0.6, .skinAmt = 0.15, .bodyNoiseAmt = 0.3, .bodyNoiseMs = 90,
       .highModes = 24, .highAmt = 0.55, .highT60 = 0.16, .highTilt = -2, .contactAmt = 0.9}},
    {"Rebana_tak", 0.5, StrokeKind::Tak,
     M{.f0 = 105, .modes = 25, .strikePos = 0.9, .t60 = 0.2, .decayExp = 0.4, .contactMs = 0.35, .asym = 0.6,
       .skinAmt = 0.1, .noiseAmt = 0.1, .noiseF = 3000, .noiseQ = 0.9, .noiseMs = 12,
       .highModes = 24, .highAmt = 3.0, .highT60 = 0.22, .highTilt = -2, .contactAmt = 0.15}},
    {"Ketipung_Duk", 0.8, StrokeKind::Open,
     M{.f0 = 150, .strikePos = 0.3, .t60 = 0.35, .decayExp = 1.1, .glide = 0.05, .glideMs = 60, .asym = 0.5,
       .skinAmt = 0.15, .bodyNoiseAmt = 0.3, .bodyNoiseMs = 70, .bodyF = 230, .bodyAmt = 0.15, .bodyT60 = 0.15,
       .highModes = 24, .highAmt = 0.4, .highT60 = 0.14, .highTilt = -2, .contactAmt = 1.1}},
    {"Ketipung_Tung", 1.0, StrokeKind::Open,
     M{.f0 = 320, .strikePos = 0.6, .t60 = 0.55, .decayExp = 0.9, .contactMs = 1.0, .glide = 0.06, .glideMs = 50,
       .asym = 0.5, .skinAmt = 0.1, .noiseAmt = 0.12, .noiseF = 2500,
       .highModes = 20, .highLoHz = 900, .highAmt = 0.15, .highT60 = 0.2, .highTilt = -3, .contactAmt = 0.7}},
    {"Balasik_Duk", 0.7, StrokeKind::Open,
     M{.f0 = 170, .strikePos = 0.35, .t60 = 0.3, .decayExp = 1.1, .glide = 0.05, .glideMs = 60, .asym = 0.6,
       .skinAmt = 0.15, .bodyNoiseAmt = 0.3, .bodyNoiseMs = 90,
       .highModes = 24, .highAmt = 0.4, .highT60 = 0.14, .highTilt = -2, .contactAmt = 0.9}},
    {"Balasik_Tak", 0.4, StrokeKind::Tak,
     M{.f0 = 170, .modes = 25, .strikePos = 0.92, .t60 = 0.16, .decayExp = 0.4, .contactMs = 0.3, .asym = 0.6,
       .skinAmt = 0.1, .noiseAmt = 0.1, .noiseF = 3500, .noiseMs = 10,
       .highModes = 24, .highLoHz = 700, .highAmt = 3.0, .highT60 = 0.25, .highTilt = -1, .contactAmt = 0.15}},
    {"Cik", 0.6, StrokeKind::Jingle,
     J{.jingles = 8, .partials = 6, .fLo = 3500, .fHi = 17000, .partialT60 = 0.25, .collisionRate = 5000,
       .systemT = 0.045, .clickAmt = 0.08, .detune = 0.04, .noiseAmt = 0.03, .noiseMs = 4, .shakes = 1}},
    {"Ser", 1.0, StrokeKind::Jingle,
     J{.jingles = 10, .partials = 6, .fLo = 3000, .fHi = 16000, .partialT60 = 0.12, .collisionRate = 3000,
       .systemT = 0.05, .clickAmt = 0.08, .detune = 0.04, .noiseAmt = 0.03, .noiseMs = 4, .shakes = 9, .shakeGapMs = 65, .swell = true, .thumpF = 280,
       .thumpAmt = 0.03, .thumpT60 = 0.06}},
    {"Marawis_Tak", 0.4, StrokeKind::Tak,
     M{.f0 = 380, .modes = 25, .strikePos = 0.9, .t60 = 0.15, .decayExp = 0.4, .contactMs = 0.3, .skinAmt = 0.1,
       .noiseAmt = 0.1, .noiseF = 4000, .noiseMs = 8,
       .highModes = 20, .highLoHz = 900, .highAmt = 3.0, .highT60 = 0.25, .highTilt = -2, .contactAmt = 0.15}},
    {"Tam_tung", 1.3, StrokeKind::Deep,
     M{.f0 = 120, .strikePos = 0.45, .t60 = 0.8, .contactMs = 1.5, .glide = 0.15, .glideMs = 130, .asym = 0.5,
       .skinAmt = 0.12, .bodyNoiseAmt = 0.3, .bodyNoiseMs = 100,
       .highModes = 24, .highAmt = 0.5, .highT60 = 0.16, .highTilt = -2, .contactAmt = 0.9}},
    {"BasSteal_Deg", 0.9, StrokeKind::Deep,
     M{.f0 = 62, .strikePos = 0.25, .t60 = 0.4, .decayExp = 1.3, .contactMs = 3, .glide = 0.17, .glideMs = 110,
       .asym = 0.5, .bodyNoiseAmt = 0.25, .bodyNoiseMs = 80, .clickAmt = 0.15,
       .highModes = 24, .highLoHz = 180, .highHiHz = 3500, .highAmt = 0.7, .highT60 = 0.15, .highTilt = -3,
       .contactAmt = 0.8}},
    {"Banjari_Deg", 0.8, StrokeKind::Deep,
     M{.f0 = 75, .strikePos = 0.3, .t60 = 0.35, .decayExp = 1.3, .contactMs = 2.5, .glide = 0.16, .glideMs = 110,
       .asym = 0.5, .bodyNoiseAmt = 0.25, .bodyNoiseMs = 70, .noiseAmt = 0.05, .noiseF = 600, .clickAmt = 0.1,
       .highModes = 24, .highLoHz = 180, .highHiHz = 3500, .highAmt = 0.7, .highT60 = 0.15, .highTilt = -3,
       .contactAmt = 0.8}},
    {"BasBanjari_Dung", 1.8, StrokeKind::Deep,
     M{.f0 = 55, .strikePos = 0.2, .t60 = 1.2, .decayExp = 1.4, .contactMs = 3, .glide = 0.17, .glideMs = 150,
       .asym = 0.5, .bodyNoiseAmt = 0.2, .bodyNoiseMs = 150,
       .highModes = 24, .highLoHz = 180, .highHiHz = 3500, .highAmt = 1.0, .highT60 = 0.15, .highTilt = -3,
       .contactAmt = 0.8}},
}};

constexpr double kFadeS = 0.015;

// High-pass, end fade and loudness normalisation with a peak cap, shared by every stroke.
std::vector<float> finish(const std::vector<double>& raw) {
    const std::size_t n = raw.size();
    // The filter runs before the fade, so whatever it still rings with at the end is faded too and
    // the sound ends on exact zero.
    Biquad hp = Biquad::highpass(20.0, 0.707, StrokeTable::kSampleRate);
    const auto fade = std::min(n, static_cast<std::size_t>(kFadeS * StrokeTable::kSampleRate));
    std::vector<double> y(n);
    double peak = 0;
    for (std::size_t i = 0; i < n; ++i) {
        y[i] = hp.process(raw[i]);
        // Samples still to come: 0 at the last one, where the factor is 0, and 360 halfway through
        // a 720-sample fade, where it is 0.5.
        const std::size_t left = n - 1 - i;
        if (left < fade)
            y[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(left) / static_cast<double>(fade));
        peak = std::max(peak, std::abs(y[i]));
    }
    // Loudness and peak both come from the filtered, faded signal, since that is what the gain
    // scales.
    const double loudness = Loudness::maxMomentary(y);
    // Decibels to an amplitude factor: a stroke at -28.5 is 6 dB short of -22.5 and needs about
    // 2.0.
    const double toTarget = std::pow(10.0, (StrokeTable::kLoudnessLufs - loudness) / 20.0);
    // The smaller gain wins. With a factor of 2.0 wanted and a peak of 0.5, the cap allows only
    // 1.416, so the stroke stays below the target loudness rather than pass 0.708. Silence gets 0,
    // which avoids dividing by a zero peak.
    const double gain = peak > 0 ? std::min(toTarget, StrokeTable::kPeakCap / peak) : 0.0;
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(y[i] * gain);
    return out;
}

// clang-format on
}  // namespace

std::span<const StrokeDef> StrokeTable::all() { return kStrokes; }

const StrokeDef& StrokeTable::find(std::string_view name)
{
    // Compares the characters, case included, so "cik" does not find "Cik"; the returned reference
    // points into the table and stays valid.
    for (const auto& s : kStrokes)
        if (name == s.name)
            return s;
    throw std::invalid_argument("no stroke named '" + std::string(name) + "'");
}

const char* StrokeTable::kindName(StrokeKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // without a name.
    switch (kind) {
    case StrokeKind::Open:
        return "open";
    case StrokeKind::Deep:
        return "deep";
    case StrokeKind::Tak:
        return "tak";
    case StrokeKind::Jingle:
        return "jingle";
    }
    return "?";
}

std::vector<float> StrokeTable::render(const StrokeDef& def, int variant)
{
    // Neighbouring variants get neighbouring seeds, and the unsigned sum may wrap around. The seed
    // hangs on the name, not on the row's place: moving a row keeps its sound, renaming it can
    // change it.
    const std::uint64_t seed = Prng::seedFromName(def.name) + static_cast<std::uint64_t>(variant);
    if (const auto* m = std::get_if<MembraneParams>(&def.sound)) {
        // Song variants are retuned by up to 0.6 %, as a player's hand changes the tension slightly.
        double pitch = 1.0;
        // The pitch draw has a generator of its own, seeded apart from the synthesis, so that it
        // takes no number from the sequence that shapes the stroke. At 105 Hz the range is about
        // 104.4 to 105.6 Hz; variant 0 skips the draw and stays at exactly 1.
        if (variant != 0)
            pitch += 0.006 * Prng(seed ^ 0x9e3779b97f4a7c15ULL).bipolar();
        return finish(MembraneStroke::render(*m, def.lengthS, seed, kSampleRate, pitch));
    }
    // The variant has two alternatives, so a row that is no membrane holds JingleParams and get
    // succeeds. No pitch is passed: jingle variants differ by their seed alone.
    return finish(JingleShake::render(std::get<JingleParams>(def.sound), def.lengthS, seed, kSampleRate));
}
