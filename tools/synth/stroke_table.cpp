#include "stroke_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "biquad.h"
#include "prng.h"

namespace {
// The tables are laid out by hand, one row a line; the formatter leaves them so.
// clang-format off

using M = MembraneParams;
using J = JingleParams;

// Unlisted fields take MembraneParams' defaults: 16 modes, strikePos 0.3,
// decayExp 1.0, contactMs 2.0, glideMs 60, asym 0.35, no noise layers.
const std::array<StrokeDef, 13> kStrokes{{
    {"Rebana_dung", 1.2,
     M{.f0 = 105, .strikePos = 0.35, .t60 = 0.75, .decayExp = 1.1, .contactMs = 1.8, .glide = 0.04, .glideMs = 50,
       .asym = 0.6, .skinAmt = 0.15, .bodyNoiseAmt = 0.3, .bodyNoiseMs = 90}},
    {"Rebana_tak", 0.5,
     M{.f0 = 105, .modes = 25, .strikePos = 0.9, .t60 = 0.2, .decayExp = 0.4, .contactMs = 0.35, .asym = 0.6,
       .skinAmt = 0.1, .noiseAmt = 0.35, .noiseF = 3000, .noiseQ = 0.9, .noiseMs = 12}},
    {"Ketipung_Duk", 0.8,
     M{.f0 = 150, .strikePos = 0.3, .t60 = 0.35, .decayExp = 1.1, .glide = 0.03, .asym = 0.5, .skinAmt = 0.15,
       .bodyNoiseAmt = 0.3, .bodyNoiseMs = 70, .bodyF = 230, .bodyAmt = 0.15, .bodyT60 = 0.15}},
    {"Ketipung_Tung", 1.0,
     M{.f0 = 320, .strikePos = 0.6, .t60 = 0.55, .decayExp = 0.9, .contactMs = 1.0, .glide = 0.06, .glideMs = 40,
       .asym = 0.5, .skinAmt = 0.1, .noiseAmt = 0.12, .noiseF = 2500}},
    {"Balasik_Duk", 0.7,
     M{.f0 = 170, .strikePos = 0.35, .t60 = 0.3, .decayExp = 1.1, .glide = 0.03, .asym = 0.6, .skinAmt = 0.15,
       .bodyNoiseAmt = 0.3, .bodyNoiseMs = 90}},
    {"Balasik_Tak", 0.4,
     M{.f0 = 170, .modes = 25, .strikePos = 0.92, .t60 = 0.16, .decayExp = 0.4, .contactMs = 0.3, .asym = 0.6,
       .skinAmt = 0.1, .noiseAmt = 0.35, .noiseF = 3500, .noiseMs = 10}},
    {"Cik", 0.6,
     J{.jingles = 8, .partials = 6, .fLo = 3500, .fHi = 17000, .partialT60 = 0.3, .collisionRate = 5000,
       .systemT = 0.03, .clickAmt = 0.08, .shakes = 1}},
    {"Ser", 1.0,
     J{.jingles = 10, .partials = 6, .fLo = 3000, .fHi = 16000, .partialT60 = 0.12, .collisionRate = 3000,
       .systemT = 0.05, .clickAmt = 0.08, .shakes = 9, .shakeGapMs = 65, .swell = true, .thumpF = 280,
       .thumpAmt = 0.03, .thumpT60 = 0.06}},
    {"Marawis_Tak", 0.4,
     M{.f0 = 380, .modes = 25, .strikePos = 0.9, .t60 = 0.15, .decayExp = 0.4, .contactMs = 0.3, .skinAmt = 0.1,
       .noiseAmt = 0.35, .noiseF = 4000, .noiseMs = 8}},
    {"Tam_tung", 1.3,
     M{.f0 = 120, .strikePos = 0.45, .t60 = 0.8, .contactMs = 1.5, .glide = 0.05, .glideMs = 80, .asym = 0.5,
       .skinAmt = 0.12, .bodyNoiseAmt = 0.3, .bodyNoiseMs = 100}},
    {"BasSteal_Deg", 0.9,
     M{.f0 = 62, .strikePos = 0.25, .t60 = 0.4, .decayExp = 1.3, .contactMs = 4, .glide = 0.08, .glideMs = 40,
       .asym = 0.5, .bodyNoiseAmt = 0.25, .bodyNoiseMs = 80, .clickAmt = 0.15}},
    {"Banjari_Deg", 0.8,
     M{.f0 = 75, .strikePos = 0.3, .t60 = 0.35, .decayExp = 1.3, .contactMs = 3, .glide = 0.06, .glideMs = 40,
       .asym = 0.5, .bodyNoiseAmt = 0.25, .bodyNoiseMs = 70, .noiseAmt = 0.05, .noiseF = 600, .clickAmt = 0.1}},
    {"BasBanjari_Dung", 1.8,
     M{.f0 = 55, .strikePos = 0.2, .t60 = 1.2, .decayExp = 1.4, .contactMs = 5, .glide = 0.05, .glideMs = 100,
       .asym = 0.5, .bodyNoiseAmt = 0.2, .bodyNoiseMs = 150}},
}};

constexpr double kFadeS = 0.015;

// High-pass, end fade and peak normalisation shared by every stroke.
std::vector<float> finish(const std::vector<double>& raw) {
    const std::size_t n = raw.size();
    Biquad hp = Biquad::highpass(20.0, 0.707, StrokeTable::kSampleRate);
    const auto fade = std::min(n, static_cast<std::size_t>(kFadeS * StrokeTable::kSampleRate));
    std::vector<double> y(n);
    double peak = 0;
    for (std::size_t i = 0; i < n; ++i) {
        y[i] = hp.process(raw[i]);
        const std::size_t left = n - 1 - i;
        if (left < fade)
            y[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(left) / static_cast<double>(fade));
        peak = std::max(peak, std::abs(y[i]));
    }
    const double gain = peak > 0 ? StrokeTable::kPeak / peak : 0.0;
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(y[i] * gain);
    return out;
}

// clang-format on
}  // namespace

std::span<const StrokeDef> StrokeTable::all() { return kStrokes; }

const StrokeDef& StrokeTable::find(std::string_view name)
{
    for (const auto& s : kStrokes)
        if (name == s.name)
            return s;
    throw std::invalid_argument("no stroke named '" + std::string(name) + "'");
}

std::vector<float> StrokeTable::render(const StrokeDef& def, int variant)
{
    const std::uint64_t seed = Prng::seedFromName(def.name) + static_cast<std::uint64_t>(variant);
    if (const auto* m = std::get_if<MembraneParams>(&def.sound)) {
        // Song variants are retuned by up to 0.6 %, as a player's hand changes the tension slightly.
        double pitch = 1.0;
        if (variant != 0)
            pitch += 0.006 * Prng(seed ^ 0x9e3779b97f4a7c15ULL).bipolar();
        return finish(MembraneStroke::render(*m, def.lengthS, seed, kSampleRate, pitch));
    }
    return finish(JingleShake::render(std::get<JingleParams>(def.sound), def.lengthS, seed, kSampleRate));
}
