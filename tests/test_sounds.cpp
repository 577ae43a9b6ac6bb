// Tests of the synthesised stroke sounds and songs (the files the build
// writes with tabuh-synth) and of WavFile, which reads and writes them.
//
// The sound checks measure each file's character: fundamental, decay to
// -40 dB, spectral centroid or band share, format, length and headroom, so a
// change to the synthesis that turns a drum into something else fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/wav_file.h"
#include "audio/fft.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The measurements turn seconds and Hz into samples and bins with this constant, not with the rate
// stored in the file, so their results hold only for 48 kHz sounds. The format tests check that
// rate separately.
constexpr double kRate = 48000.0;

// ---------------------------------------------------------------------------
// [SECTION] Signal measurements
// ---------------------------------------------------------------------------

// Power spectrum of up to maxS seconds from startS, zero-padded to 2^16 points. A slice
// from within a sound gets a Hann window; a whole sound (which starts and ends at rest)
// is taken as it is, so that its attack counts in full.
std::vector<double> powerSpectrum(const std::vector<float>& x, double startS, double maxS, bool hann)
{
    constexpr std::size_t kN = 1 << 16;
    const auto start = std::min(x.size(), static_cast<std::size_t>(startS * kRate));
    const std::size_t len = std::min({x.size() - start, static_cast<std::size_t>(maxS * kRate), kN});
    std::vector<double> a(len);
    for (std::size_t i = 0; i < len; ++i) {
        const double w =
            hann ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(len))
                 : 1.0;
        a[i] = x[start + i] * w;
    }
    static const Fft transform(kN);
    return transform.power(a);
}

// Bin spacing, about 0.73 Hz. The 1 << 16 must stay equal to kN in powerSpectrum, or the
// frequencies derived from bin numbers shift.
double binHz() { return kRate / (1 << 16); }

// The lowest spectral peak within 20 dB of the strongest one (30 Hz .. 4 kHz), refined by parabolic interpolation.
double fundamentalHz(const std::vector<float>& x)
{
    // Starts 50 ms in, past the attack, whose broad noise would hide the ringing modes, and is
    // windowed because the slice begins and ends in mid-sound.
    const auto p = powerSpectrum(x, 0.05, 0.6, true);
    // These come to bins 40 and 5461, so the neighbours k - 1 and k + 1 read below stay inside the
    // spectrum.
    const auto lo = static_cast<std::size_t>(30.0 / binHz()), hi = static_cast<std::size_t>(4000.0 / binHz());
    const double strongest = *std::max_element(p.begin() + static_cast<long>(lo), p.begin() + static_cast<long>(hi));
    for (std::size_t k = lo; k < hi; ++k) {
        // The spectrum holds squared magnitudes, so a factor of 0.01 is 20 dB here. Scanning
        // upwards and taking the first match lets a weaker fundamental win over a stronger
        // overtone.
        if (p[k] >= strongest * 0.01 && p[k] >= p[k - 1] && p[k] >= p[k + 1]) {
            const double a = std::log(p[k - 1]), b = std::log(p[k]), c = std::log(p[k + 1]);
            // Top of the parabola through the logs of the three bins, as a fraction of a bin. With
            // a = 0, b = 2, c = 1 it is 0.5 * -1 / -3 = 0.17, a little towards the louder
            // neighbour c.
            const double offset = 0.5 * (a - c) / (a - 2 * b + c);
            return (static_cast<double>(k) + offset) * binHz();
        }
    }
    // No peak found. Zero lies outside the tolerance of each pitched stroke, so the pitch test
    // fails rather than passing by accident.
    return 0.0;
}

// Seconds from the start until the 5 ms RMS envelope last exceeds its peak minus 40 dB.
double decayTo40dB(const std::vector<float>& x)
{
    // 240 samples. The envelope uses windows that do not overlap and drops an incomplete one at
    // the end; the sound must fill at least one window, since the peak is read from env.
    const auto win = static_cast<std::size_t>(0.005 * kRate);
    std::vector<double> env;
    for (std::size_t i = 0; i + win <= x.size(); i += win) {
        double e = 0;
        for (std::size_t j = i; j < i + win; ++j)
            e += static_cast<double>(x[j]) * x[j];
        env.push_back(std::sqrt(e / static_cast<double>(win)));
    }
    // These are amplitudes, not powers, so 40 dB below the peak is a factor of 0.01. The last
    // window above that level counts, not the first one below it, so a dip while the modes beat
    // against each other does not end the decay early. If window 59 is the last, the result is 60
    // * 0.005 = 0.30 s.
    const double peak = *std::max_element(env.begin(), env.end());
    std::size_t last = 0;
    for (std::size_t k = 0; k < env.size(); ++k)
        if (env[k] >= peak * 0.01)
            last = k;
    return static_cast<double>(last + 1) * 0.005;
}

// Power-weighted mean frequency of the whole sound.
double centroidHz(const std::vector<float>& x)
{
    const auto p = powerSpectrum(x, 0.0, 1.3, false);
    double num = 0, den = 0;
    // Bin 0 is left out because a constant offset is not sound. A silent file gives 0 / 0, a NaN,
    // and as comparisons with NaN are false the range checks then fail.
    for (std::size_t k = 1; k < p.size(); ++k) {
        num += p[k] * static_cast<double>(k) * binHz();
        den += p[k];
    }
    return num / den;
}

// Share of the sound's energy between loHz and hiHz.
double bandShare(const std::vector<float>& x, double loHz, double hiHz)
{
    const auto p = powerSpectrum(x, 0.0, 1.3, false);
    double band = 0, total = 0;
    for (std::size_t k = 1; k < p.size(); ++k) {
        const double f = static_cast<double>(k) * binHz();
        total += p[k];
        // The band is half open, so two bands that meet at a frequency do not both count its bin.
        if (f >= loHz && f < hiHz)
            band += p[k];
    }
    return band / total;
}

// RMS of samples [from, to) of one channel of an interleaved signal.
double windowRms(const std::vector<float>& x, int channels, int channel, std::size_t from, std::size_t to)
{
    double e = 0;
    std::size_t count = 0;
    // from and to count frames, not samples. The loop also stops at the end of the signal, and the
    // mean is taken over the frames really read, so a window reaching past the end is not diluted;
    // an empty one gives 0.
    for (std::size_t f = from; f < to && f * channels + channel < x.size(); ++f, ++count) {
        const double v = x[f * channels + channel];
        e += v * v;
    }
    return count ? std::sqrt(e / static_cast<double>(count)) : 0.0;
}

// One second-order filter section (direct form I), run over a channel.
struct Biquad {
    // The coefficients are already divided by a0, and a1 and a2 are subtracted in run(), so they
    // carry the signs of the usual denominator 1 + a1 z^-1 + a2 z^-2.
    double b0, b1, b2, a1, a2;
    std::vector<double> run(const std::vector<double>& x) const
    {
        std::vector<double> y(x.size());
        // The filter's memory is local and starts at zero, so one Biquad can be run over left and
        // right without one channel leaking into the other.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            y[i] = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The older value must be moved before the newer one replaces it; swapping these
            // assignments would lose a sample of delay.
            x2 = x1, x1 = x[i], y2 = y1, y1 = y[i];
        }
        return y;
    }
};

// A Butterworth high-pass at hz: what a small speaker leaves of the low end.
Biquad highPass(double hz)
{
    // The bandwidth term is sin(w) / (2Q). Butterworth's Q is 1 / sqrt(2), so 2Q is sqrt(2), and
    // the response is 3 dB down at hz.
    const double w = 2 * std::numbers::pi * hz / kRate, al = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1 + al;
    // Biquad has no a0, so everything is divided by it here. The three numerator terms sum to
    // zero, which removes a constant offset completely.
    return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - al) / a0};
}

// Loudness of a whole stereo signal in LUFS: K-weighted (at 48 kHz), both
// channels' mean squares summed, 400 ms blocks gated at -70 LUFS and at 10 LU
// under the ungated level.
double loudnessLufs(const std::vector<double>& left, const std::vector<double>& right)
{
    // The shelf passes low frequencies unchanged and lifts the highest by about 4 dB; the second
    // filter cuts the lowest. These numbers are valid at 48 kHz only and would have to be
    // recomputed for another rate.
    const Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    const Biquad rlb{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    const auto l = rlb.run(shelf.run(left)), r = rlb.run(shelf.run(right));
    // 400 ms blocks start every 100 ms, so neighbours overlap by three quarters. A signal shorter
    // than one block yields no blocks and ends up at the floor returned by gatedMean.
    const std::size_t block = 19200, hop = 4800;
    std::vector<double> z;
    for (std::size_t at = 0; at + block <= l.size(); at += hop) {
        double e = 0;
        for (std::size_t i = at; i < at + block; ++i)
            e += l[i] * l[i] + r[i] * r[i];
        z.push_back(e / static_cast<double>(block));
    }
    auto lufs = [](double ms) { return -0.691 + 10 * std::log10(ms); };
    // Averages the blocks' powers, not their decibel values, over those louder than the gate. A
    // silent block has a level of minus infinity and is left out. If none passes, the tiny 1e-12
    // keeps the logarithm finite, at about -121 LUFS.
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double v : z)
            if (lufs(v) > gate)
                sum += v, ++n;
        return n ? sum / n : 1e-12;
    };
    // Read from the inside out: the blocks above -70 LUFS give a first level, and the gate for the
    // second pass over all blocks lies 10 LU below it. A first level of -20 makes the gate -30, so
    // quiet passages and the fade-out do not pull the result down.
    return lufs(gatedMean(lufs(gatedMean(-70.0)) - 10.0));
}

// The two channels of an interleaved stereo signal.
std::pair<std::vector<double>, std::vector<double>> channelsOf(const std::vector<float>& x)
{
    std::vector<double> l(x.size() / 2), r(x.size() / 2);
    for (std::size_t f = 0; f < l.size(); ++f)
        l[f] = x[2 * f], r[f] = x[2 * f + 1];
    return {l, r};
}

// Pearson correlation of left and right.
double correlation(const std::vector<double>& l, const std::vector<double>& r)
{
    double sl = 0, sr = 0, sll = 0, srr = 0, slr = 0;
    // Covariance and variances come from running sums in one pass. They are left unnormalised,
    // since the factor n cancels in the quotient. Identical channels give 1, unrelated ones about
    // 0.
    const double n = static_cast<double>(l.size());
    for (std::size_t i = 0; i < l.size(); ++i)
        sl += l[i], sr += r[i], sll += l[i] * l[i], srr += r[i] * r[i], slr += l[i] * r[i];
    return (slr - sl * sr / n) / std::sqrt((sll - sl * sl / n) * (srr - sr * sr / n));
}

// ---------------------------------------------------------------------------
// [SECTION] Files
// ---------------------------------------------------------------------------

std::string soundPath(const std::string& name) { return std::string(TABUH_SOUND_DIR) + "/" + name + ".wav"; }

std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    // A file that cannot be opened reads as empty, so in the reproducibility test a missing output
    // shows up as a difference from the built file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------------------
// [SECTION] Stroke sounds
// ---------------------------------------------------------------------------

struct StrokeCase {
    // Both the file's name without .wav and the suffix of the GoogleTest case, so it may hold only
    // letters, digits and underscores.
    const char* name;
    double lengthS;
    double f0;  // expected fundamental, Hz (0: not a pitched stroke)
    double decayMinS, decayMaxS;
    double centroidMinHz, centroidMaxHz;  // 0, 0: not checked
};

// GoogleTest uses this to print the parameter in failure messages; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const StrokeCase& c) { return os << c.name; }

// Ranges bracket what the synthesis measures today with room for small retuning;
// a tak is a slap whose high modes ring on for 110-220 ms.
const StrokeCase kStrokes[] = {
    {"Rebana_dung", 1.2, 105, 0.30, 0.65, 0, 0},
    {"Rebana_tak", 0.5, 0, 0.11, 0.22, 800, 1500},
    {"Ketipung_Duk", 0.8, 150, 0.15, 0.35, 0, 0},
    {"Ketipung_Tung", 1.0, 320, 0.25, 0.50, 0, 0},
    {"Balasik_Duk", 0.7, 170, 0.12, 0.30, 0, 0},
    {"Balasik_Tak", 0.4, 0, 0.11, 0.22, 1200, 2200},
    {"Cik", 0.6, 0, 0.18, 0.35, 0, 0},
    {"Ser", 1.0, 0, 0.50, 0.90, 0, 0},
    {"Marawis_Tak", 0.4, 0, 0.11, 0.22, 1400, 2500},
    {"Tam_tung", 1.3, 120, 0.35, 0.70, 0, 0},
    {"BasSteal_Deg", 0.9, 62, 0.18, 0.35, 0, 0},
    {"Banjari_Deg", 0.8, 75, 0.15, 0.35, 0, 0},
    {"BasBanjari_Dung", 1.8, 55, 0.60, 1.10, 0, 0},
};

// Selects the rows a suite applies to, in table order. The plain function pointer accepts lambdas
// as long as they capture nothing.
std::vector<StrokeCase> strokesWhere(bool (*keep)(const StrokeCase&))
{
    std::vector<StrokeCase> out;
    for (const auto& c : kStrokes)
        if (keep(c))
            out.push_back(c);
    return out;
}

std::string strokeName(const testing::TestParamInfo<StrokeCase>& info) { return info.param.name; }

class StrokeSound : public testing::TestWithParam<StrokeCase> {
protected:
    void SetUp() override
    {
        wav_ = WavFile::readFile(soundPath(GetParam().name));
        x_ = WavFile::toFloat(wav_.samples);
    }
    WavData wav_;
    std::vector<float> x_;
};

TEST_P(StrokeSound, IsMono48kWithItsLength)
{
    EXPECT_EQ(wav_.channels, 1);
    EXPECT_EQ(wav_.sampleRate, 48000);
    // Rounded, because a product such as 0.7 * 48000 may fall just short of a whole number and a
    // plain cast would then expect one frame too few.
    EXPECT_EQ(wav_.frames(), static_cast<std::size_t>(std::lround(GetParam().lengthS * kRate)));
}

TEST_P(StrokeSound, HasHeadroomAndNoClipping)
{
    int peak = 0;
    // Widened to int before abs, so that -32768 counts as 32768, which does not fit in 16 bits.
    for (std::int16_t s : wav_.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 29000) << "less than 1 dB of headroom";
    // Strokes are matched in loudness, not peak (see the stroke figures' test): a dense
    // shake peaks lower than a slap, but no stroke is near silence.
    EXPECT_GT(peak, 8000) << "far too quiet";
}

TEST_P(StrokeSound, StartsAndEndsQuietly)
{
    // No click at the start (a struck head starts from rest) and faded to silence at the end.
    EXPECT_LT(std::abs(wav_.samples.front()), 200);
    // 10 out of 32768 is about -70 dB, whereas the start is allowed 200, about -44 dB.
    EXPECT_LT(std::abs(wav_.samples.back()), 10);
}

TEST_P(StrokeSound, DecaysTo40dBInItsRange)
{
    const double t = decayTo40dB(x_);
    // Written to the XML test report on success too, so the measured value is at hand when a range
    // in kStrokes has to be retuned.
    RecordProperty("decay40dBs", std::to_string(t));
    EXPECT_GE(t, GetParam().decayMinS);
    EXPECT_LE(t, GetParam().decayMaxS);
}

INSTANTIATE_TEST_SUITE_P(AllStrokes, StrokeSound, testing::ValuesIn(kStrokes), strokeName);

using PitchedStroke = StrokeSound;

// The alias shares the fixture but gives this suite its own name, so it can be instantiated with
// the pitched strokes alone. A test added under StrokeSound runs for all strokes instead.
TEST_P(PitchedStroke, FundamentalIsOnPitch)
{
    const double f = fundamentalHz(x_);
    RecordProperty("fundamentalHz", std::to_string(f));
    // Within 5 percent: a 105 Hz stroke may measure 99.75 to 110.25 Hz.
    EXPECT_NEAR(f, GetParam().f0, GetParam().f0 * 0.05);
}

INSTANTIATE_TEST_SUITE_P(Pitched, PitchedStroke,
    testing::ValuesIn(strokesWhere([](const StrokeCase& c) { return c.f0 > 0; })), strokeName);

using TakStroke = StrokeSound;

TEST_P(TakStroke, CentroidIsInItsRange)
{
    const double c = centroidHz(x_);
    RecordProperty("centroidHz", std::to_string(c));
    EXPECT_GE(c, GetParam().centroidMinHz);
    EXPECT_LE(c, GetParam().centroidMaxHz);
}

// A row with 0, 0 as its centroid range is kept out here; run with it, the check could not pass
// for a sound with any energy.
INSTANTIATE_TEST_SUITE_P(Taks, TakStroke,
    testing::ValuesIn(strokesWhere([](const StrokeCase& c) { return c.centroidMaxHz > 0; })), strokeName);

TEST(JingleSound, CikEnergyLiesMostlyIn4To12kHz)
{
    const auto x = WavFile::toFloat(WavFile::readFile(soundPath("Cik")).samples);
    const double share = bandShare(x, 4000, 12000);
    RecordProperty("share4to12kHz", std::to_string(share));
    // Bounded on both sides: too much energy in the band fails as well as too little.
    EXPECT_GE(share, 0.60);
    EXPECT_LE(share, 0.90);
}

TEST(JingleSound, JinglesHaveLittleLowEnd)
{
    for (const char* name : {"Cik", "Ser"}) {
        const auto x = WavFile::toFloat(WavFile::readFile(soundPath(name)).samples);
        EXPECT_LT(bandShare(x, 0, 1000), 0.10) << name;
    }
}

TEST(BassSound, BassDrumsAreLowAndDrumsAreNotSines)
{
    // A bass stroke's energy sits below 400 Hz, but a drum is more than its
    // fundamental: a good share of the energy lies away from it.
    for (const char* name : {"BasSteal_Deg", "Banjari_Deg", "BasBanjari_Dung"}) {
        const auto x = WavFile::toFloat(WavFile::readFile(soundPath(name)).samples);
        EXPECT_GT(bandShare(x, 20, 400), 0.70) << name;
        const double f = fundamentalHz(x);
        // Counting starts 30 percent above the measured fundamental, clear of the foot of its
        // peak. For 62 Hz that is 80.6 Hz, so a pure sine would leave almost nothing here.
        const double above = bandShare(x, f * 1.3, kRate / 2);
        RecordProperty(std::string(name) + "_aboveFundamental", std::to_string(above));
        EXPECT_GT(above, 0.05) << name;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Songs
// ---------------------------------------------------------------------------

struct SongCase {
    const char* name;
    // The length the song must at least reach, kept apart from lengthS, the exact length expected
    // within a millisecond.
    double minLengthS;
    double lengthS;
    double firstBeatMs;  // main beats fall at firstBeatMs + k * beatMs
    double beatMs;
    // Beats at or after this time are not checked. It lies 2 to 3 s before the end of each file,
    // which leaves out the ending.
    double beatsUntilS;
};

std::ostream& operator<<(std::ostream& os, const SongCase& c) { return os << c.name; }

const SongCase kSongs[] = {
    {"Easy_R1", 45.0, 47.0, 640.0, 1000.0, 44.0},
    {"Medium", 45.0, 47.0, 233.0, 1000.0, 44.0},
    {"Hard", 32.0, 34.0, 508.0, 500.0, 32.0},
};

class SongSound : public testing::TestWithParam<SongCase> {
protected:
    void SetUp() override
    {
        wav_ = WavFile::readFile(soundPath(GetParam().name));
        x_ = WavFile::toFloat(wav_.samples);
    }
    WavData wav_;
    std::vector<float> x_;
};

TEST_P(SongSound, IsStereo48kAndOutlastsItsChart)
{
    EXPECT_EQ(wav_.channels, 2);
    EXPECT_EQ(wav_.sampleRate, 48000);
    const double seconds = static_cast<double>(wav_.frames()) / kRate;
    EXPECT_GE(seconds, GetParam().minLengthS);
    EXPECT_NEAR(seconds, GetParam().lengthS, 0.001);
}

TEST_P(SongSound, IsLimitedNotClippedAndLeavesTheStrokesRoom)
{
    // Mastered to -6 dBFS, so a stroke played over the song rarely pushes the sum into the mixer's limiter.
    int peak = 0;
    for (std::int16_t s : wav_.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // -6 dBFS is about 16423, so the limit leaves a small margin above it; 12000 is about -8.7
    // dBFS.
    EXPECT_LE(peak, 16500);
    EXPECT_GT(peak, 12000);
    const double rms = windowRms(x_, 2, 0, 0, wav_.frames());
    EXPECT_GT(rms, 0.025) << "too quiet to carry the game";
}

TEST_P(SongSound, InstrumentsArePannedApart)
{
    // Left minus right: whatever is equal in both channels cancels, and only what is panned or
    // differs remains. The result is a mono signal, hence one channel in the windowRms call on it.
    std::vector<float> side(wav_.frames());
    for (std::size_t f = 0; f < side.size(); ++f)
        side[f] = x_[2 * f] - x_[2 * f + 1];
    const double sideRms = windowRms(side, 1, 0, 0, side.size());
    EXPECT_GT(sideRms, 0.15 * windowRms(x_, 2, 0, 0, wav_.frames()));
}

TEST_P(SongSound, BeatsStartOnTheGameGrid)
{
    // Just after each main beat the song is clearly louder than just before it.
    const SongCase& c = GetParam();
    const auto w = static_cast<std::size_t>(0.03 * kRate);
    int onsets = 0, beats = 0;
    for (double ms = c.firstBeatMs; ms < c.beatsUntilS * 1000.0; ms += c.beatMs, ++beats) {
        const auto at = static_cast<std::size_t>(ms / 1000.0 * kRate);
        // The window before the beat is cut at the start of the song, since at - w is unsigned and
        // would wrap for a beat in the first 30 ms. Both channels are added so that an instrument
        // panned to one side still counts.
        const double before =
            windowRms(x_, 2, 0, at > w ? at - w : 0, at) + windowRms(x_, 2, 1, at > w ? at - w : 0, at);
        const double after = windowRms(x_, 2, 0, at, at + w) + windowRms(x_, 2, 1, at, at + w);
        if (after > 1.5 * before)
            ++onsets;
    }
    // Nine beats in ten are enough, rounded down. Easy_R1 has 44 beats from 640 ms to 43640 ms and
    // needs 39; Hard has 63 and needs 56.
    EXPECT_GE(onsets, beats * 9 / 10) << onsets << " of " << beats << " beats";
}

TEST_P(SongSound, IsWideStereoNotNearlyMono)
{
    const auto [l, r] = channelsOf(x_);
    // Unlike the side level above, this does not depend on how loud the song is, and it also has a
    // lower bound.
    const double c = correlation(l, r);
    std::printf("%s: left/right correlation %.3f\n", GetParam().name, c);
    EXPECT_LE(c, 0.9);
    EXPECT_GE(c, 0.3) << "so wide that it falls apart in mono";
}

TEST_P(SongSound, KeepsItsLoudnessThroughASmallSpeaker)
{
    // A phone's or a laptop's speaker gives little below 200 Hz: the song
    // must carry in the mid-range, not in its bass drums.
    const auto [l, r] = channelsOf(x_);
    const Biquad hp = highPass(200.0);
    // The high-pass runs before the K-weighting, and each version gets its own gate. Only the
    // difference is judged, so the song's overall level does not matter.
    const double full = loudnessLufs(l, r), small = loudnessLufs(hp.run(l), hp.run(r));
    std::printf("%s: %.1f LUFS, %.1f LU lost through a 200 Hz high-pass\n", GetParam().name, full, full - small);
    EXPECT_LE(full - small, 4.0);
}

TEST_P(SongSound, FadesOutToSilence)
{
    const std::size_t n = wav_.frames();
    const auto tail = static_cast<std::size_t>(0.05 * kRate);
    // The last 50 ms, 2400 frames, must stay below about -54 dB in each channel. The subtraction
    // is unsigned and needs a song at least that long.
    EXPECT_LT(windowRms(x_, 2, 0, n - tail, n), 0.002);
    EXPECT_LT(windowRms(x_, 2, 1, n - tail, n), 0.002);
}

INSTANTIATE_TEST_SUITE_P(AllSongs, SongSound, testing::ValuesIn(kSongs),
    [](const testing::TestParamInfo<SongCase>& info) { return std::string(info.param.name); });

// A plain test without the fixture, because it compares three songs with one another. The
// parameterised cases run under the prefix AllSongs/, so the shared name does not clash.
TEST(SongSound, TiersDifferInDensity)
{
    // Easy is the calmest, Hard the busiest: count onsets, wherever the
    // song's grid lies. An onset is a 20 ms window clearly louder than the
    // 20 ms before it; after one, the next is looked for 100 ms later.
    auto onsetsPerSecond = [](const char* name) {
        const auto wav = WavFile::readFile(soundPath(name));
        const auto x = WavFile::toFloat(wav.samples);
        const auto w = static_cast<std::size_t>(0.02 * kRate);
        int count = 0;
        // The same 29.5 s are scanned in each song; 30 s lies below the smallest minLengthS, 32 s,
        // so no song runs out.
        const double endS = 30.0;
        // Starting at 0.5 s keeps at - w from wrapping below zero. The 5 ms steps are finer than
        // the 20 ms windows, so an onset cannot fall between two positions.
        for (double t = 0.5; t < endS; t += 0.005) {
            const auto at = static_cast<std::size_t>(t * kRate);
            if (windowRms(x, 2, 0, at, at + w) > 1.3 * windowRms(x, 2, 0, at - w, at)) {
                ++count;
                // Without this jump one stroke would be counted at several neighbouring steps, as
                // its rise stays inside the windows.
                t += 0.1;
            }
        }
        return count / (endS - 0.5);
    };
    const double easy = onsetsPerSecond("Easy_R1"), medium = onsetsPerSecond("Medium"), hard = onsetsPerSecond("Hard");
    std::printf("onsets a second: Easy_R1 %.2f, Medium %.2f, Hard %.2f\n", easy, medium, hard);
    EXPECT_LT(easy, medium);
    EXPECT_LT(medium, hard);
}

// ---------------------------------------------------------------------------
// [SECTION] Reproducibility
// ---------------------------------------------------------------------------

TEST(SynthTool, TwoRunsWriteIdenticalBytes)
{
    TempDir a("a"), b("b");
    for (const auto* dir : {&a, &b}) {
        // The quotes keep paths with spaces in one piece when the shell splits the command.
        const std::string cmd = std::string("\"") + TABUH_SYNTH_EXE + "\" \"" + dir->path.string() + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(TABUH_SOUND_DIR)) {
        if (entry.path().extension() != ".wav")
            continue;
        const auto name = entry.path().filename();
        const auto built = fileBytes(entry.path());
        // Comparing both runs with the built file proves them equal to each other, and also that
        // the files measured by the tests above are what the tool writes.
        EXPECT_EQ(fileBytes(a.path / name), built) << name;
        EXPECT_EQ(fileBytes(b.path / name), built) << name;
        ++files;
    }
    // The 13 strokes in kStrokes and the 3 songs in kSongs. The count also stops the loop from
    // passing on an empty directory.
    EXPECT_EQ(files, 16);
    // The loop looks up only names that exist in the build's directory, so an extra file from the
    // tool would go unnoticed without this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(a.path), fs::directory_iterator{}), 16);
}

TEST(SynthTool, RefusesAMissingOutputArgument)
{
    const std::string cmd = std::string("\"") + TABUH_SYNTH_EXE + "\" 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

// ---------------------------------------------------------------------------
// [SECTION] WavFile
// ---------------------------------------------------------------------------

WavData sampleData(int channels, std::size_t frames)
{
    // sampleRate keeps its default, which the round-trip test expects to be 48000.
    WavData d;
    d.channels = channels;
    // Steps of 7919 modulo 65536 jump across the whole 16-bit range, starting -32768, -24849. As
    // 7919 is odd, no value repeats within 65536 samples, so swapped, shifted or lost samples show
    // up in a comparison.
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i)
        d.samples.push_back(static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768));
    return d;
}

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    // Lowest byte first, as WAV requires, whatever the byte order of the host: 44100 becomes 44 AC
    // 00 00 in hex. The vector must already reach past the field, since nothing is appended.
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xff);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(WavFileTest, RoundTripsMonoAndStereo)
{
    for (int channels : {1, 2}) {
        const WavData d = sampleData(channels, 1001);
        const WavData back = WavFile::readMemory(WavFile::encode(d), "mem.wav");
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(back.sampleRate, 48000);
        EXPECT_EQ(back.samples, d.samples);
        EXPECT_EQ(back.frames(), 1001u);
    }
}

TEST(WavFileTest, RoundTripsThroughAFile)
{
    TempDir dir("wav");
    const std::string path = (dir.path / "x.wav").string();
    const WavData d = sampleData(2, 300);
    WavFile::writeFile(path, d);
    EXPECT_EQ(WavFile::readFile(path).samples, d.samples);
    // The 44-byte header plus 300 frames of 2 channels at 2 bytes each.
    EXPECT_EQ(fs::file_size(path), 44u + 1200u);
}

TEST(WavFileTest, SkipsUnknownChunksIncludingOddSizedOnes)
{
    const WavData d = sampleData(1, 10);
    std::vector<std::uint8_t> b = WavFile::encode(d);
    // Insert a 3-byte "LIST" chunk (padded to 4) between fmt and data.
    const std::vector<std::uint8_t> list{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Byte 36 is where the data chunk begins in what encode writes. The size field says 3 but 4
    // bytes follow, so a reader that ignores the padding would look for the next tag one byte too
    // early.
    b.insert(b.begin() + 36, list.begin(), list.end());
    // The RIFF size counts everything after its own first 8 bytes, so it must grow by the 12
    // inserted bytes to stay consistent.
    putU32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
    EXPECT_EQ(WavFile::readMemory(b, "list.wav").samples, d.samples);
}

TEST(WavFileTest, FloatConversionRoundsAndClamps)
{
    const std::vector<float> in{0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.5f};
    const auto out = WavFile::toInt16(in);
    // The expected values follow a scale of 32767: 0.5 gives 16383.5, rounded to 16384, and -1
    // gives -32767. Only input beyond -1 reaches -32768, by clamping. The way back divides by
    // 32768 instead.
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 32767, -32767, 32767, -32768, 16384}));
    const auto f = WavFile::toFloat(std::vector<std::int16_t>{-32768, 0, 16384});
    EXPECT_FLOAT_EQ(f[0], -1.0f);
    EXPECT_FLOAT_EQ(f[1], 0.0f);
    EXPECT_FLOAT_EQ(f[2], 0.5f);
}

struct BadWavCase {
    const char* label;
    // Changes a valid encoded file in place. Being a plain function pointer, it takes only lambdas
    // without captures.
    void (*corrupt)(std::vector<std::uint8_t>&);
    const char* fault;  // expected in the message
};

std::ostream& operator<<(std::ostream& os, const BadWavCase& c) { return os << c.label; }

// Offsets in the 44-byte header written by WavFile::encode.
constexpr std::size_t kRiffSize = 4, kWave = 8, kFmtTag = 12, kFormat = 20, kChannels = 22, kRateAt = 24, kBits = 34,
                      kDataTag = 36, kDataSize = 40;

// Each row breaks a valid file of 444 bytes, a 44-byte header and 400 of data, in one place.
// DataLargerThanFile claims 444 data bytes where 400 remain; RiffLargerThanFile writes 444 where
// 436 is right; HalfFrame claims 399 bytes, not a multiple of the 4-byte frame. NoFmtChunk renames
// the tag, so the chunk is skipped as unknown and the data chunk is met first.
const BadWavCase kBadWavs[] = {
    {"TruncatedHeader", [](auto& b) { b.resize(10); }, "shorter than a RIFF header"},
    {"TruncatedData", [](auto& b) { b.resize(b.size() / 2); }, "truncated"},
    {"WrongRiffTag", [](auto& b) { b[3] = 'X'; }, "RIFF"},
    {"WrongWaveTag", [](auto& b) { b[kWave + 3] = 'X'; }, "WAVE"},
    {"NotPcm", [](auto& b) { putU16(b, kFormat, 3); }, "not PCM"},
    {"EightBit", [](auto& b) { putU16(b, kBits, 8); }, "8-bit"},
    {"TwentyFourBit", [](auto& b) { putU16(b, kBits, 24); }, "24-bit"},
    {"Rate44100", [](auto& b) { putU32(b, kRateAt, 44100); }, "44100"},
    {"ThreeChannels", [](auto& b) { putU16(b, kChannels, 3); }, "3 channels"},
    {"DataLargerThanFile", [](auto& b) { putU32(b, kDataSize, static_cast<std::uint32_t>(b.size())); }, "runs past"},
    {"RiffLargerThanFile", [](auto& b) { putU32(b, kRiffSize, static_cast<std::uint32_t>(b.size())); }, "truncated"},
    {"NoFmtChunk", [](auto& b) { b[kFmtTag] = 'x'; }, "data chunk comes before the fmt chunk"},
    {"NoDataChunk", [](auto& b) { b[kDataTag] = 'x'; }, "no data chunk"},
    {"HalfFrame", [](auto& b) { putU32(b, kDataSize, static_cast<std::uint32_t>(b.size() - 44 - 1)); }, "whole number"},
};

class BadWav : public testing::TestWithParam<BadWavCase> {};

TEST_P(BadWav, IsRejectedFromMemoryNamingTheFile)
{
    std::vector<std::uint8_t> b = WavFile::encode(sampleData(2, 100));
    GetParam().corrupt(b);
    try {
        WavFile::readMemory(b, "sounds/Broken.wav");
        // FAIL records the failure and returns without throwing, so it cannot land in the catch
        // below. An exception of another type is not caught here and fails the test too.
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("sounds/Broken.wav"), std::string::npos) << msg;
        EXPECT_NE(msg.find(GetParam().fault), std::string::npos) << msg;
    }
}

TEST_P(BadWav, IsRejectedFromAFileNamingThePath)
{
    std::vector<std::uint8_t> b = WavFile::encode(sampleData(2, 100));
    GetParam().corrupt(b);
    TempDir dir("bad");
    const std::string path = (dir.path / "Broken.wav").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before readFile opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    try {
        WavFile::readFile(path);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        // Only the path is checked here; the wording of each fault is covered by the in-memory
        // test over the same table.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Corruptions, BadWav, testing::ValuesIn(kBadWavs),
    [](const testing::TestParamInfo<BadWavCase>& info) { return std::string(info.param.label); });

TEST(WavFileTest, MissingFileNamesThePath)
{
    try {
        WavFile::readFile("/nonexistent/dir/Missing.wav");
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/Missing.wav"), std::string::npos);
    }
}

TEST(WavFileTest, RefusesToEncodeWhatItCannotRead)
{
    WavData three = sampleData(1, 4);
    three.channels = 3;
    // A caller's mistake is reported as invalid_argument, which is not a runtime_error, the type
    // used for bad or unreachable files.
    EXPECT_THROW(WavFile::encode(three), std::invalid_argument);
    WavData ragged = sampleData(2, 4);
    // Leaves 7 samples for 2 channels, so the last frame has no right sample.
    ragged.samples.pop_back();
    EXPECT_THROW(WavFile::encode(ragged), std::invalid_argument);
    WavData slow = sampleData(1, 4);
    slow.sampleRate = 44100;
    EXPECT_THROW(WavFile::encode(slow), std::invalid_argument);
}

TEST(WavFileTest, UnwritablePathNamesThePath)
{
    try {
        // The sample data is valid, so the failure can only come from the directory that does not
        // exist.
        WavFile::writeFile("/nonexistent/dir/Out.wav", sampleData(1, 4));
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/Out.wav"), std::string::npos);
    }
}

}  // namespace
