// The listener: onsets found on their strokes (ours and synthetic clicks),
// in silence and in noise, and nothing on steady sound; our 13 strokes
// classified; the instrument lookup; the timing judge's matching, offset,
// drift and missed notes; tabuh-listen's output and its bad-input paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "assets/wav_file.h"
#include "audio/listen/listener.h"
#include "audio/listen/timing_judge.h"
#include "temp_dir.h"

#include <sys/wait.h>

namespace {

constexpr double kRate = 48000.0;

std::vector<float> stroke(std::string_view name)
{
    return WavFile::toFloat(
        WavFile::readFile(std::string(TABUH_ASSET_DIR) + "/sounds/" + std::string(name) + ".wav").samples);
}

// Lays sounds at times (seconds) over seconds of pink-ish noise at noiseRms (0: silence).
std::vector<float> lay(double seconds, const std::vector<std::pair<double, std::vector<float>>>& hits, double noiseRms,
    unsigned seed = 1)
{
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate), 0.0f);
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, 1.0);
    double lp = 0;
    for (auto& v : x) {
        lp = 0.97 * lp + 0.03 * g(rng);  // reddened: most of the noise low, where drums are
        v = static_cast<float>(noiseRms * (0.5 * g(rng) + 4.0 * lp));
    }
    for (const auto& [t, s] : hits) {
        const auto at = static_cast<std::size_t>(t * kRate);
        for (std::size_t i = 0; i < s.size() && at + i < x.size(); ++i)
            x[at + i] += s[i];
    }
    return x;
}

std::vector<Listener::Heard> hear(const std::vector<float>& x, std::span<const int> candidates = {})
{
    Listener listener(kRate, candidates);
    std::vector<Listener::Heard> out;
    for (std::size_t at = 0; at < x.size(); at += 128) {
        listener.process(std::span<const float>(x).subspan(at, std::min<std::size_t>(128, x.size() - at)));
        for (const auto& h : listener.take())
            out.push_back(h);
    }
    return out;
}

TEST(StrokeSet, InstrumentsInAnyCaseAndTheirStrokes)
{
    const struct {
        const char* name;
        std::vector<std::string> strokes;
    } cases[] = {
        {"Rebana", {"Rebana_tak", "Rebana_dung"}},
        {"JIDOR", {"BasSteal_Deg", "Banjari_Deg", "BasBanjari_Dung"}},
        {"basbanjari", {"Banjari_Deg", "BasBanjari_Dung"}},
        {"Icik", {"Cik"}},
        {"Tamborin", {"Cik", "Ser"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto strokes = StrokeSet::instrument(c.name);
        ASSERT_TRUE(strokes);
        std::vector<std::string> names;
        for (int s : *strokes)
            names.emplace_back(StrokeSet::name(s));
        EXPECT_EQ(names, c.strokes);
    }
    EXPECT_FALSE(StrokeSet::instrument("Guitar"));
    EXPECT_FALSE(StrokeSet::instrument(""));
    EXPECT_EQ(StrokeSet::all().size(), 13u);
    EXPECT_EQ(StrokeSet::kindName(StrokeSet::kind(*StrokeSet::find("Cik"))), "jingle");
    EXPECT_EQ(StrokeSet::kindName(StrokeSet::kind(*StrokeSet::find("BasBanjari_Dung"))), "deep");
}

TEST(OnsetDetector, RefusesRatesItCannotAnalyse)
{
    EXPECT_THROW(OnsetDetector(8000.0), std::invalid_argument);
    EXPECT_THROW(OnsetDetector(400000.0), std::invalid_argument);
    OnsetDetector d(kRate);
    std::vector<float> in(128), ref(64);
    EXPECT_THROW(d.process(in, ref), std::invalid_argument);
}

TEST(OnsetDetector, FindsEveryStrokeOnItsStartInSilenceAndNoise)
{
    // Every one of our strokes, 0.6 s apart, over silence and over noise about 20 dB under them.
    for (double noise : {0.0, 0.004}) {
        SCOPED_TRACE(noise);
        std::vector<std::pair<double, std::vector<float>>> hits;
        std::vector<double> times;
        for (int s = 0; s < StrokeSet::kCount; ++s) {
            auto x = stroke(StrokeSet::name(s));
            x.resize(static_cast<std::size_t>(0.55 * kRate));
            for (std::size_t i = 0; i < 2400; ++i)  // faded out over 50 ms: a cut is a click
                x[x.size() - 1 - i] *= static_cast<float>(i) / 2400.0f;
            times.push_back(0.7 + 0.6 * s);
            hits.push_back({times.back(), x});
        }
        const auto heard = hear(lay(0.7 + 0.6 * StrokeSet::kCount + 0.3, hits, noise));
        ASSERT_EQ(heard.size(), times.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            SCOPED_TRACE(StrokeSet::name(static_cast<int>(i)));
            EXPECT_NEAR(heard[i].time, times[i], 0.004);
            EXPECT_GT(heard[i].decidedAt, heard[i].time);
            EXPECT_LE(heard[i].decidedAt - heard[i].time, 0.025);
        }
    }
}

TEST(OnsetDetector, ClicksAtKnownTimesAndNothingOnSteadySound)
{
    // Synthetic: short decaying noise bursts at uneven times.
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0.0, 0.3);
    std::vector<float> burst(2400);
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<float>(g(rng) * std::exp(-static_cast<double>(i) / 300.0));
    const std::vector<double> times{0.5, 0.71, 1.3, 1.42, 2.0};
    std::vector<std::pair<double, std::vector<float>>> hits;
    for (double t : times)
        hits.push_back({t, burst});
    const auto heard = hear(lay(2.5, hits, 0.0));
    ASSERT_EQ(heard.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(heard[i].time, times[i], 0.003);

    // Steady noise, a steady tone, and silence: no strokes.
    std::vector<float> tone(static_cast<std::size_t>(3 * kRate));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.3 * std::sin(2 * 3.14159265 * 220.0 * static_cast<double>(i) / kRate));
    EXPECT_TRUE(hear(lay(3.0, {}, 0.02)).empty());
    EXPECT_TRUE(hear(tone).empty());
    EXPECT_TRUE(hear(std::vector<float>(static_cast<std::size_t>(kRate), 0.0f)).empty());
}

TEST(StrokeClassifier, TellsOurStrokesApartWithinEachInstrumentAndAmongAll)
{
    int rightAmongAll = 0;
    for (int s = 0; s < StrokeSet::kCount; ++s) {
        const std::string name(StrokeSet::name(s));
        SCOPED_TRACE(name);
        auto x = stroke(name);
        const auto heard = hear(lay(1.5, {{0.5, x}}, 0.0));
        ASSERT_EQ(heard.size(), 1u);
        rightAmongAll += heard[0].stroke == s;
        EXPECT_EQ(heard[0].kind, StrokeSet::kind(s));
        for (const char* instrument :
            {"Rebana", "Ketipung", "Balasik", "Tamborin", "Marawis", "Tam", "Jidor", "BasBanjari"}) {
            const auto strokes = *StrokeSet::instrument(instrument);
            if (std::find(strokes.begin(), strokes.end(), s) == strokes.end())
                continue;
            const auto within = hear(lay(1.5, {{0.5, x}}, 0.0), strokes);
            ASSERT_EQ(within.size(), 1u);
            EXPECT_EQ(within[0].stroke, s) << instrument;
        }
    }
    EXPECT_GE(rightAmongAll, 12);
}

TEST(Listener, HearsALongBlockAsItsShortBlocks)
{
    // Two seconds in one call (longer than the detector holds): the same strokes as in 128-frame blocks.
    const auto x = lay(2.0, {{0.3, stroke("Rebana_tak")}, {1.1, stroke("Rebana_dung")}}, 0.001);
    Listener listener(kRate, *StrokeSet::instrument("Rebana"));
    listener.process(x);
    const auto whole = listener.take(), blocks = hear(x, *StrokeSet::instrument("Rebana"));
    ASSERT_EQ(whole.size(), 2u);
    ASSERT_EQ(blocks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(whole[i].time, blocks[i].time);
        EXPECT_EQ(whole[i].stroke, blocks[i].stroke);
    }
}

TEST(Listener, HearsAJingleStruckOverASoundingRollOnceAndNoneOfTheRollsShakes)
{
    // The tamborin at tempo, strokes 0.5 s apart: each Ser's roll (0.6 s of shakes, swelling over its
    // first 0.2 s) still sounds when the next stroke comes. Each stroke is heard once, on its start. A Ser
    // struck under the roll before it starts with shakes drowned by that roll's: it is heard by the shakes
    // that follow, and dated back to its first.
    const auto cik = stroke("Cik"), ser = stroke("Ser");
    const struct {
        const char* name;
        std::vector<const std::vector<float>*> pattern;
        double within;  // seconds
    } cases[] = {
        {"a Cik after each Ser", {&cik, &ser, &cik, &ser, &cik}, 0.004},
        {"Ciks before and after", {&cik, &cik, &ser, &cik, &cik}, 0.004},
        {"Ser after Ser", {&ser, &ser, &ser, &ser, &ser}, 0.015},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<double, std::vector<float>>> hits;
        for (std::size_t i = 0; i < c.pattern.size(); ++i)
            hits.push_back({0.5 + 0.5 * static_cast<double>(i), *c.pattern[i]});
        const auto heard = hear(lay(1.5 + 0.5 * static_cast<double>(c.pattern.size()), hits, 0.001),
            *StrokeSet::instrument("Tamborin"));
        ASSERT_EQ(heard.size(), hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i)
            EXPECT_NEAR(heard[i].time, hits[i].first, c.within) << i;
        // A stroke dated back is still reported in time order, and after its start.
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_GE(heard[i].decidedAt, heard[i].time) << i;
            if (i > 0) {
                EXPECT_GT(heard[i].time, heard[i - 1].time) << i;
            }
        }
    }
}

TEST(Listener, TakesTheAppsOwnEchoForNoneOfTheLearnersStrokes)
{
    // The app plays a tak every 0.5 s; it comes back 30 ms later, 6 dB down. The learner plays dungs in between
    // from 2 s on. Only the dungs are the learner's.
    const auto tak = stroke("Rebana_tak"), dung = stroke("Rebana_dung");
    std::vector<std::pair<double, std::vector<float>>> played, heardBack;
    std::vector<float> echo(tak.size());
    for (std::size_t i = 0; i < tak.size(); ++i)
        echo[i] = 0.5f * tak[i];
    std::vector<double> learner;
    for (double t = 0.5; t < 6.0; t += 0.5) {
        played.push_back({t, tak});
        heardBack.push_back({t + 0.030, echo});
        if (t >= 2.0) {
            heardBack.push_back({t + 0.25, dung});
            learner.push_back(t + 0.25);
        }
    }
    const auto reference = lay(6.5, played, 0.0), mic = lay(6.5, heardBack, 0.001);
    Listener listener(kRate, *StrokeSet::instrument("Rebana"));
    std::vector<Listener::Heard> heard;
    for (std::size_t at = 0; at < mic.size(); at += 128) {
        const std::size_t n = std::min<std::size_t>(128, mic.size() - at);
        listener.process(std::span<const float>(mic).subspan(at, n), std::span<const float>(reference).subspan(at, n));
        for (const auto& h : listener.take())
            heard.push_back(h);
    }
    EXPECT_NEAR(static_cast<double>(listener.detector().echoDelay()) / kRate, 0.030, 0.004);
    // The echo may be taken for the learner's while its path is still being learnt: not after the first second.
    std::vector<double> late;
    for (const auto& h : heard)
        if (h.time > 1.5)
            late.push_back(h.time);
    ASSERT_EQ(late.size(), learner.size());
    for (std::size_t i = 0; i < learner.size(); ++i)
        EXPECT_NEAR(late[i], learner[i], 0.004);
}

TEST(Listener, HintsAtClippedQuietAndNoisyInput)
{
    std::vector<float> loud(static_cast<std::size_t>(1.5 * kRate));
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i / 100) % 2 ? 1.0f : -1.0f;
    const std::vector<float> quiet(static_cast<std::size_t>(1.5 * kRate), 0.0f);
    const auto ordinary = lay(1.5, {{0.5, stroke("Rebana_tak")}}, 0.01);
    // Strokes twice a second for 3 s, under a noise or a 50 Hz hum as strong as they are over the whole take.
    std::vector<std::pair<double, std::vector<float>>> hits;
    for (int k = 0; k < 6; ++k)
        hits.push_back({0.25 + 0.5 * k, stroke(k % 2 ? "Rebana_tak" : "Rebana_dung")});
    const auto strokes = lay(3.0, hits, 0.0);
    double power = 0;
    for (float v : strokes)
        power += static_cast<double>(v) * v / static_cast<double>(strokes.size());
    const auto noisy = lay(3.0, hits, std::sqrt(power / 0.494));  // lay's noise has 0.494 times its rms squared
    auto hum = strokes;
    for (std::size_t i = 0; i < hum.size(); ++i)
        hum[i] += static_cast<float>(std::sqrt(2 * power) * std::sin(2 * M_PI * 50 * static_cast<double>(i) / kRate));
    const struct {
        const std::vector<float>* input;
        Listener::Hint hint;
    } cases[] = {{&loud, Listener::Hint::Clipped}, {&quiet, Listener::Hint::TooQuiet},
        {&ordinary, Listener::Hint::None}, {&strokes, Listener::Hint::None}, {&noisy, Listener::Hint::Noisy},
        {&hum, Listener::Hint::Noisy}};
    for (const auto& c : cases) {
        Listener listener(kRate, {});
        listener.process(*c.input);
        EXPECT_EQ(static_cast<int>(listener.hint()), static_cast<int>(c.hint)) << &c - cases;
    }
}

// A pass of notes every 0.5 s and the learner's onsets, offsets in ms (NAN: missed), extras at given times.
struct JudgeCase {
    const char* what;
    std::vector<double> offsetsMs;
    std::vector<double> extras;
    double delay;
    std::optional<double> latency;
    int missed, onTime;
    double meanMs;
};

TEST(TimingJudge, MatchesOneToOneAndSummarisesThePass)
{
    const double nan = std::nan("");
    const JudgeCase cases[] = {
        {"on time, unknown delay", {0, 5, -5, 0, 3, -3, 0, 0}, {}, 0.120, std::nullopt, 0, 8, 0},
        {"late, delay known", {20, 25, 15, 20, 22, 18, 20, 20}, {}, 0.120, 0.120, 0, 8, 20},
        {"two missed, one extra", {0, nan, 0, 0, nan, 0, 0, 0}, {1.24}, 0.05, 0.05, 2, 6, 0},
        {"late beyond 40 ms", {50, 60, 10, 0, 55, 5, 0, 0}, {}, 0.0, 0.0, 0, 5, 22.5},
        {"delay at the far end", {0, 0, 0, 0, 0, 0, 0, 0}, {}, 0.300, std::nullopt, 0, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TimingJudge::Note> notes;
        std::vector<TimingJudge::Onset> onsets;
        for (std::size_t i = 0; i < c.offsetsMs.size(); ++i) {
            notes.push_back({0.5 * static_cast<double>(i), 0});
            if (!std::isnan(c.offsetsMs[i]))
                onsets.push_back({0.5 * static_cast<double>(i) + c.delay + c.offsetsMs[i] / 1000.0, 0});
        }
        for (double t : c.extras)
            onsets.push_back({t + c.delay, 1});
        std::sort(onsets.begin(), onsets.end(), [](auto& a, auto& b) { return a.time < b.time; });
        const auto pass = TimingJudge::judge(notes, onsets, c.latency);
        EXPECT_EQ(pass.summary.notes, 8);
        EXPECT_EQ(pass.summary.missed, c.missed);
        EXPECT_EQ(pass.summary.onTime, c.onTime);
        EXPECT_NEAR(pass.summary.meanOffset * 1000, c.meanMs, 1.0);
        EXPECT_EQ(pass.summary.wrongStroke, 0);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(pass.marks[i].missed, std::isnan(c.offsetsMs[i])) << i;
            if (!std::isnan(c.offsetsMs[i]) && c.latency) {
                EXPECT_NEAR(pass.marks[i].offset * 1000, c.offsetsMs[i], 0.5) << i;
            }
        }
    }
}

TEST(TimingJudge, FollowsADriftingTempoAndCountsWrongStrokes)
{
    // The learner slows by 5 %: by the 16th note 375 ms late; every note still matched to its own stroke.
    std::vector<TimingJudge::Note> notes;
    std::vector<TimingJudge::Onset> onsets;
    for (int i = 0; i < 16; ++i) {
        notes.push_back({0.5 * i, i % 2});
        onsets.push_back({0.5 * i * 1.05 + 0.03, i == 3 ? 5 : i % 2});
    }
    const auto pass = TimingJudge::judge(notes, onsets, 0.0);
    EXPECT_EQ(pass.summary.missed, 0);
    EXPECT_EQ(pass.summary.wrongStroke, 1);
    EXPECT_FALSE(pass.marks[3].rightStroke);
    EXPECT_NEAR(pass.summary.drift, 0.05, 0.002);
    EXPECT_NEAR(pass.marks[15].offset, 0.03 + 0.05 * 7.5, 0.001);
    // Nothing heard: every note missed; no notes: an empty pass.
    const auto silent = TimingJudge::judge(notes, {}, std::nullopt);
    EXPECT_EQ(silent.summary.missed, 16);
    EXPECT_EQ(TimingJudge::judge({}, onsets).summary.notes, 0);
}

// tabuh-listen, run as the outside checks run it.
struct Run {
    int status;
    std::string out, err;
};

Run listenTool(const std::string& args, const TempDir& dir)
{
    const std::string out = (dir.path / "out.txt").string(), err = (dir.path / "err.txt").string();
    const int rc =
        std::system((std::string(TABUH_BINARY_DIR) + "/tabuh-listen " + args + " >" + out + " 2>" + err).c_str());
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    return {WEXITSTATUS(rc), slurp(out), slurp(err)};
}

// A WAV of mono samples, written as 32-bit float or 16-bit PCM, with every channel the same.
void writeWav(const std::string& path, const std::vector<float>& mono, int rate, bool floats = true, int channels = 2)
{
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const int width = floats ? 4 : 2;
    const auto bytes = static_cast<std::uint32_t>(mono.size() * static_cast<std::size_t>(width * channels));
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(floats ? 3 : 1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * width * channels));
    u16(static_cast<std::uint16_t>(width * channels));
    u16(static_cast<std::uint16_t>(8 * width));
    f.write("data", 4);
    u32(bytes);
    for (float v : mono)
        for (int c = 0; c < channels; ++c) {
            if (floats) {
                f.write(reinterpret_cast<const char*>(&v), 4);
            } else {
                const auto i = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
                f.write(reinterpret_cast<const char*>(&i), 2);
            }
        }
}

TEST(TabuhListen, PrintsOneJsonLinePerOnsetAtAnyRate)
{
    TempDir dir("listen-json");
    // Our tak and dung at 0.5 s and 1.2 s, at each rate and sample format (read at the file's rate from our
    // 48 kHz strokes).
    const struct {
        int rate;
        bool floats;
        int channels;
    } formats[] = {{44100, true, 2}, {16000, false, 1}, {48000, false, 2}, {96000, true, 1}};
    const auto tak = stroke("Rebana_tak"), dung = stroke("Rebana_dung");
    for (const auto& format : formats) {
        SCOPED_TRACE(format.rate);
        const double step = 48000.0 / format.rate;
        std::vector<float> x(static_cast<std::size_t>(2.0 * format.rate), 0.0f);
        for (const auto& [at, s] : {std::pair{0.5, &tak}, std::pair{1.2, &dung}}) {
            const auto first = static_cast<std::size_t>(at * format.rate);
            for (std::size_t i = 0; first + i < x.size() && static_cast<std::size_t>(i * step) < s->size(); ++i)
                x[first + i] += (*s)[static_cast<std::size_t>(i * step)];
        }
        const std::string in = (dir.path / "in.wav").string();
        writeWav(in, x, format.rate, format.floats, format.channels);
        const auto run = listenTool("--instrument rEbAnA " + in, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::istringstream lines(run.out);
        std::vector<std::string> got;
        for (std::string line; std::getline(lines, line);)
            got.push_back(line);
        ASSERT_EQ(got.size(), 2u) << run.out;
        double t = 0, decided = 0;
        char strokeName[40] = {}, kind[20] = {};
        ASSERT_EQ(std::sscanf(got[0].c_str(),
                      "{\"t\": %lf, \"decidedAt\": %lf, \"stroke\": \"%39[^\"]\", \"kind\": \"%19[^\"]\"}", &t,
                      &decided, strokeName, kind),
            4)
            << got[0];
        EXPECT_NEAR(t, 0.5, 0.004);
        EXPECT_GT(decided, t);
        EXPECT_LE(decided - t, 0.025);
        EXPECT_STREQ(strokeName, "Rebana_tak");
        EXPECT_STREQ(kind, "tak");
        ASSERT_EQ(std::sscanf(got[1].c_str(), "{\"t\": %lf, \"decidedAt\": %lf, \"stroke\": \"%39[^\"]\"", &t, &decided,
                      strokeName),
            3);
        EXPECT_NEAR(t, 1.2, 0.004);
        EXPECT_STREQ(strokeName, "Rebana_dung");
    }
}

TEST(TabuhListen, RefusesWhatItCannotReadWithOneLineNamingIt)
{
    TempDir dir("listen-bad");
    const std::string good = (dir.path / "good.wav").string();
    writeWav(good, std::vector<float>(48000, 0.0f), 48000);
    const std::string bad = (dir.path / "bad.wav").string(), lowRate = (dir.path / "low.wav").string();
    std::ofstream(bad) << "RIFF\x10\0\0\0WAVEjunk";
    writeWav(lowRate, std::vector<float>(8000, 0.0f), 8000);
    // A 16-bit mono file patched to claim 3 channels, and another to claim 24-bit samples.
    const std::string three = (dir.path / "three.wav").string(), deep = (dir.path / "deep.wav").string();
    for (const auto& [path, offset, value] : {std::tuple{three, 22, 3}, std::tuple{deep, 34, 24}}) {
        writeWav(path, std::vector<float>(4800, 0.0f), 48000, false, 1);
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(offset);
        const auto v = static_cast<std::uint16_t>(value);
        f.write(reinterpret_cast<const char*>(&v), 2);
    }
    const struct {
        std::string args, names;
    } cases[] = {
        {(dir.path / "missing.wav").string(), "missing.wav"},
        {bad, "bad.wav"},
        {lowRate, "low.wav"},
        {three, "three.wav"},
        {deep, "deep.wav"},
        {"--reference " + bad + " " + good, "bad.wav"},
        {"--instrument Guitar " + good, "Guitar"},
        {"", "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto run = listenTool(c.args, dir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
    }
    // Silence is read and has no onsets.
    const auto silent = listenTool(good, dir);
    EXPECT_EQ(silent.status, 0);
    EXPECT_EQ(silent.out, "");
}

}  // namespace
