#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "assets/asset_catalogue.h"
#include "assets/wav_file.h"
#include "audio/audio.h"
#include "audio/mixer.h"
#include "backends/headless/headless_mixer.h"
#include "backends/headless/virtual_clock.h"

namespace {

// A sample in [-1, 1] as the 16-bit value a sound holds.
std::int16_t pcm16(double v) { return std::int16_t(std::clamp(std::lround(v * 32767.0), -32768L, 32767L)); }

// A mono sound whose every sample differs from its neighbours, so a
// misplaced sample or a wrong start shows: a decaying sine, never zero at
// its first and last samples.
std::shared_ptr<const SoundData> monoSound(const char* name, std::size_t frames, float amp, double hz = 441.0)
{
    auto d = std::make_shared<SoundData>();
    d->name = name;
    d->channels = 1;
    d->pcm.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / SoundData::kRate;
        d->pcm[i] = pcm16(amp * (0.6 + 0.4 * std::exp(-t * 8.0)) * std::sin(2 * M_PI * hz * t + 0.7));
    }
    return d;
}

// A stereo sound with different content on each side.
std::shared_ptr<const SoundData> stereoSound(const char* name, std::size_t frames, float amp)
{
    auto d = std::make_shared<SoundData>();
    d->name = name;
    d->channels = 2;
    d->pcm.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        d->pcm[2 * i] = pcm16(amp * double(i % 97) / 97.0 + 0.01);
        d->pcm[2 * i + 1] = pcm16(-amp * double(i % 61) / 61.0 - 0.02);
    }
    return d;
}

// A sound that holds one value.
std::shared_ptr<const SoundData> constSound(const char* name, std::size_t frames, float value)
{
    auto d = std::make_shared<SoundData>();
    d->name = name;
    d->channels = 1;
    d->pcm.assign(frames, pcm16(value));
    return d;
}

// Audio on a virtual clock with the headless mixer behind it, recording from time 0.
struct MixRig {
    VirtualClock clock;
    Audio audio{clock};
    HeadlessMixer mixer{clock};
    MixRig()
    {
        audio.attach(&mixer);
        mixer.startRecording();
    }
    // Moves the app's clock.
    void at(double ms) { clock.setMs(ms); }
    // Renders everything up to t.
    void renderTo(double ms)
    {
        clock.setMs(ms);
        mixer.catchUp();
    }
    float left(std::int64_t frame) const { return mixer.recorded()[std::size_t(2 * frame)]; }
    float right(std::int64_t frame) const { return mixer.recorded()[std::size_t(2 * frame + 1)]; }
    std::int64_t frames() const { return std::int64_t(mixer.recorded().size() / 2); }
    // The sound's mono sample at a frame, or 0 outside it.
    static float sampleOf(const SoundData& s, std::int64_t i)
    {
        return i >= 0 && i < std::int64_t(s.frames()) ? s.sample(std::size_t(i)) : 0.0f;
    }
};

std::int64_t frameOf(double ms) { return HeadlessMixer::frameAt(ms); }

// ---- [SECTION] Voices ------------------------------------------------------

TEST(Mixer, AMonoVoiceStartsAtTheExactSampleOfItsPlayOnBothChannels)
{
    MixRig rig;
    const auto s = monoSound("a", 4800, 0.5f);
    rig.at(1000.0 / 60 * 7);  // a frame time: 116.67 ms = frame 5600
    rig.audio.play(s);
    rig.renderTo(300);
    const std::int64_t start = frameOf(1000.0 / 60 * 7);
    ASSERT_EQ(start, 5600);
    for (std::int64_t f = 0; f < rig.frames(); ++f) {
        const float want = MixRig::sampleOf(*s, f - start);
        ASSERT_EQ(rig.left(f), want) << "frame " << f;
        ASSERT_EQ(rig.right(f), want) << "frame " << f;
    }
}

TEST(Mixer, AStereoVoiceKeepsItsChannelsApart)
{
    MixRig rig;
    const auto s = stereoSound("st", 2000, 0.5f);
    rig.at(10);
    rig.audio.play(s);
    rig.renderTo(100);
    const std::int64_t start = frameOf(10);
    for (std::int64_t i = 0; i < 2000; ++i) {
        ASSERT_EQ(rig.left(start + i), s->sample(std::size_t(2 * i)));
        ASSERT_EQ(rig.right(start + i), s->sample(std::size_t(2 * i + 1)));
    }
    EXPECT_EQ(rig.left(start - 1), 0.0f);
    EXPECT_EQ(rig.left(start + 2000), 0.0f);
}

TEST(Mixer, TwoOverlappingPlaysOfOneSoundSumExactlyAndTheFirstPlaysToItsEnd)
{
    MixRig rig;
    const auto s = monoSound("Cik", 9600, 0.35f);  // 200 ms
    rig.at(20);
    rig.audio.play(s);
    rig.at(70);
    rig.audio.play(s);
    rig.renderTo(400);
    const std::int64_t a = frameOf(20), b = frameOf(70);
    int overlapped = 0;
    for (std::int64_t f = 0; f < rig.frames(); ++f) {
        const float want = MixRig::sampleOf(*s, f - a) + MixRig::sampleOf(*s, f - b);
        ASSERT_EQ(rig.left(f), want) << "frame " << f;
        overlapped += (f - a >= 0 && f - a < 9600 && f - b >= 0 && f - b < 9600);
    }
    EXPECT_EQ(overlapped, 9600 - (b - a));
    // The first voice's last sample is heard, not cut by the second.
    EXPECT_NE(MixRig::sampleOf(*s, 9599), 0.0f);
    EXPECT_EQ(rig.left(a + 9599), MixRig::sampleOf(*s, 9599) + MixRig::sampleOf(*s, a + 9599 - b));
}

TEST(Mixer, NoVoiceLoopsAndFinishedVoicesLeaveThePool)
{
    MixRig rig;
    const auto s = monoSound("short", 480, 0.5f);  // 10 ms
    rig.at(5);
    rig.audio.play(s);
    rig.renderTo(15.0);  // exactly its end
    EXPECT_EQ(rig.mixer.mixer().activeVoices(), 0u);
    rig.renderTo(500);
    for (std::int64_t f = frameOf(15); f < rig.frames(); ++f)
        ASSERT_EQ(rig.left(f), 0.0f) << "frame " << f;
    EXPECT_TRUE(rig.audio.playing().empty());
}

TEST(Mixer, ChunkSizeDoesNotChangeTheOutput)
{
    // The device may ask for any number of frames; a voice crossing a
    // buffer boundary goes on from the exact next sample.
    const auto s = monoSound("x", 3000, 0.4f);
    const auto t = stereoSound("y", 1700, 0.3f);
    auto renderAll = [&](int chunk) {
        Mixer m;
        m.startVoice(1, s, 0);
        m.startVoice(2, t, 0);
        std::vector<float> out(2 * 4000);
        for (int at = 0; at < 4000; at += chunk)
            m.render(out.data() + 2 * at, std::min(chunk, 4000 - at));
        return out;
    };
    const auto ref = renderAll(4000);
    for (int chunk : {1, 7, 256, 1024})
        EXPECT_EQ(renderAll(chunk), ref) << "chunks of " << chunk;
}

// ---- [SECTION] Stops -------------------------------------------------------

// Whether, from frame `from` on, the recording is `want` plus what a fade
// leaves: for kFadeFrames frames at most `before` scaled down the straight
// fade line, then nothing, exactly.
::testing::AssertionResult fadesThenIs(const MixRig& rig, std::int64_t from, float before,
    const std::function<float(std::int64_t)>& want)
{
    for (std::int64_t f = from; f < rig.frames(); ++f) {
        const std::int64_t k = f - from;
        for (float got : {rig.left(f), rig.right(f)}) {
            const float w = want(f);
            if (k >= Mixer::kFadeFrames
                    ? got != w
                    : std::fabs(got - w) > before * float(Mixer::kFadeFrames - k) / Mixer::kFadeFrames + 1e-6f)
                return ::testing::AssertionFailure()
                       << "frame " << f << " (" << k << " after the stop) is " << got << ", want " << w;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Mixer, StopAllFadesEveryVoiceOutAndAPlayAfterItIsHeardFromItsFirstSample)
{
    MixRig rig;
    const auto song = stereoSound("Easy_R1", 48000, 0.2f);
    const auto stroke = monoSound("Cik", 9600, 0.2f);
    const Audio::Owner level = rig.audio.newOwner();
    rig.at(0);
    rig.audio.play(song, level);
    rig.at(10);
    rig.audio.play(stroke);  // a pad's: no owner
    rig.audio.play(stroke, level);
    rig.at(50);
    rig.audio.stopAll();
    rig.audio.play(stroke);  // at the same instant as the stop
    rig.renderTo(400);
    const std::int64_t stop = frameOf(50);
    EXPECT_NE(rig.left(stop - 1), 0.0f);
    // Not cut in one sample: just after the stop the old voices still sound.
    EXPECT_GT(std::fabs(rig.right(stop + 10) - MixRig::sampleOf(*stroke, 10)), 0.05f);
    EXPECT_TRUE(
        fadesThenIs(rig, stop, 0.2f + 0.4f, [&](std::int64_t f) { return MixRig::sampleOf(*stroke, f - stop); }));
    EXPECT_EQ(rig.audio.playing().size(), 0u);
}

TEST(Mixer, StoppingOneOwnerFadesItsVoicesAndLeavesTheOthersExact)
{
    MixRig rig;
    const auto a = monoSound("a", 24000, 0.2f, 300);
    const auto b = monoSound("b", 24000, 0.2f, 500);
    const auto c = monoSound("c", 24000, 0.2f, 700);
    const Audio::Owner one = rig.audio.newOwner(), two = rig.audio.newOwner();
    rig.at(0);
    rig.audio.play(a, one);
    rig.audio.play(b, two);
    rig.audio.play(c);  // no owner
    rig.at(100);
    rig.audio.stopOwner(one);
    rig.renderTo(600);
    const std::int64_t stop = frameOf(100);
    for (std::int64_t f = 0; f < stop; ++f)
        ASSERT_EQ(rig.left(f), MixRig::sampleOf(*a, f) + MixRig::sampleOf(*b, f) + MixRig::sampleOf(*c, f)) << f;
    EXPECT_TRUE(fadesThenIs(rig, stop, 0.2f,
        [&](std::int64_t f) { return MixRig::sampleOf(*b, f) + MixRig::sampleOf(*c, f); }));
    std::vector<std::string> names;
    for (const auto& p : rig.audio.playing())
        names.push_back(p.name);
    // 600 ms is past every sound's end (500 ms).
    EXPECT_TRUE(names.empty());
}

// The energy of x[from, to) above about 3 kHz (a fourth-order high-pass).
double energyAbove3k(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    // Two Butterworth sections at 3 kHz (Q 0.54 and 1.31).
    struct Section {
        double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
        double run(double v)
        {
            const double y = b0 * v + z1;
            z1 = b1 * v - a1 * y + z2;
            z2 = b2 * v - a2 * y;
            return y;
        }
    };
    auto highPass = [](double q) {
        const double w = 2 * M_PI * 3000.0 / SoundData::kRate, al = std::sin(w) / (2 * q), c = std::cos(w);
        const double a0 = 1 + al;
        return Section{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - al) / a0};
    };
    Section s1 = highPass(0.5412), s2 = highPass(1.3066);
    double e = 0;
    for (std::size_t i = 0; i < to; ++i) {
        const double y = s2.run(s1.run(x[2 * i]));
        if (i >= from)
            e += y * y;
    }
    return e;
}

// A ringing drum stroke: a strong low mode, a weaker high one, decaying.
std::shared_ptr<const SoundData> ringingStroke(const char* name, double hz)
{
    auto d = std::make_shared<SoundData>();
    d->name = name;
    d->pcm.resize(48000);
    for (std::size_t i = 0; i < d->pcm.size(); ++i) {
        const double t = double(i) / SoundData::kRate;
        d->pcm[i] = pcm16(
            std::exp(-t * 4.0) * (0.6 * std::sin(2 * M_PI * hz * t) + 0.01 * std::sin(2 * M_PI * 3700.0 * t + 1.0)));
    }
    return d;
}

struct CutCase {
    const char* name;
    double hz;
    std::function<void(MixRig&, const std::shared_ptr<const SoundData>&, Audio::Owner)> cut;
};

std::ostream& operator<<(std::ostream& os, const CutCase& c) { return os << c.name; }

class CutOfARingingStroke : public testing::TestWithParam<CutCase> {};

TEST_P(CutOfARingingStroke, AddsAtMost6dBAbove3kHz)
{
    // The 10 ms after a stop against the 10 ms just before it, above 3 kHz:
    // a cut in one sample splatters 20 dB and more; a 5 ms fade almost nothing.
    MixRig rig;
    const auto s = ringingStroke("ring", GetParam().hz);
    const Audio::Owner owner = rig.audio.newOwner();
    rig.at(0);
    rig.audio.play(s, owner);
    rig.at(100);
    GetParam().cut(rig, s, owner);
    rig.renderTo(200);
    const std::size_t at = std::size_t(frameOf(100)), w = 480;
    const double before = energyAbove3k(rig.mixer.recorded(), at - w, at);
    const double after = energyAbove3k(rig.mixer.recorded(), at, at + w);
    ASSERT_GT(before, 0.0);
    EXPECT_LE(10 * std::log10(after / before), 6.0);
    std::printf("%s: %+.1f dB above 3 kHz\n", GetParam().name, 10 * std::log10(after / before));
    EXPECT_EQ(rig.left(std::int64_t(at) + Mixer::kFadeFrames + 100), 0.0f) << "the voice ended";
}

// Fills the pool with silent songs, which never give way, so that one more
// voice makes the ringing stroke give way.
void stealIt(MixRig& rig, const std::shared_ptr<const SoundData>&, Audio::Owner)
{
    auto silentSong = std::make_shared<SoundData>(*constSound("silent song", 48000, 0.0f));
    silentSong->kind = SoundData::Kind::Song;
    const std::shared_ptr<const SoundData> song = silentSong;
    for (std::size_t i = 1; i < Mixer::kMaxVoices; ++i)
        rig.audio.play(song);
    rig.audio.play(constSound("silent stroke", 48000, 0.0f));
    EXPECT_EQ(rig.mixer.mixer().droppedVoices(), 1u);
}

const CutCase kCuts[] = {
    {"StopAllLow", 127.0, [](MixRig& r, const auto&, Audio::Owner) { r.audio.stopAll(); }},
    {"StopAllMid", 431.0, [](MixRig& r, const auto&, Audio::Owner) { r.audio.stopAll(); }},
    {"StopOwnerLow", 127.0, [](MixRig& r, const auto&, Audio::Owner o) { r.audio.stopOwner(o); }},
    {"StopOwnerMid", 431.0, [](MixRig& r, const auto&, Audio::Owner o) { r.audio.stopOwner(o); }},
    {"StealLow", 127.0, stealIt},
    {"StealMid", 431.0, stealIt},
};

INSTANTIATE_TEST_SUITE_P(Cuts, CutOfARingingStroke, testing::ValuesIn(kCuts),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// ---- [SECTION] A full pool ---------------------------------------------------

// A sound that holds one value, marked as a song.
std::shared_ptr<const SoundData> constSong(const char* name, std::size_t frames, float value)
{
    auto d = std::make_shared<SoundData>(*constSound(name, frames, value));
    d->kind = SoundData::Kind::Song;
    return d;
}

TEST(Mixer, WhenThePoolIsFullTheQuietestStrokeFadesOutToMakeRoom)
{
    Mixer m;
    const float quietValue = 1.0f / 2048, loudValue = 1.0f / 512, newValue = 1.0f / 1024;
    const auto quiet = constSound("quiet", 4800, quietValue);
    const auto loud = constSound("loud", 4800, loudValue);
    const auto young = constSound("young", 4800, newValue);
    // The quiet voices are the youngest of the full pool, so age does not choose them.
    const std::size_t extra = 44;
    for (std::size_t i = 0; i < Mixer::kMaxVoices - extra; ++i)
        m.startVoice(i + 1, loud, 0);
    for (std::size_t i = 0; i < extra; ++i)
        m.startVoice(1000 + i, quiet, 0);
    for (std::size_t i = 0; i < extra; ++i)
        m.startVoice(2000 + i, young, 0);
    std::vector<float> out(2 * 480);
    m.render(out.data(), 480);
    EXPECT_EQ(m.droppedVoices(), extra);
    const float kept = float(Mixer::kMaxVoices - extra) * loudValue + float(extra) * newValue;
    // The quiet ones fade out over 5 ms on top of what is kept, then are gone.
    EXPECT_FLOAT_EQ(out[0], kept + float(extra) * quietValue);
    EXPECT_GT(out[2 * 120], kept);
    EXPECT_LT(out[2 * 120], kept + float(extra) * quietValue);
    EXPECT_FLOAT_EQ(out[2 * Mixer::kFadeFrames], kept);
    EXPECT_EQ(m.activeVoices(), Mixer::kMaxVoices);
    EXPECT_EQ(m.fadingVoices(), 0u);
}

TEST(Mixer, ASongNeverGivesWayToAStroke)
{
    struct Case {
        const char* what;
        bool songIsQuietest;
    };
    for (const Case c : {Case{"a quiet song", true}, Case{"a loud song", false}}) {
        Mixer m;
        const auto song = constSong("song", 4800, c.songIsQuietest ? 1.0f / 4096 : 1.0f / 256);
        const auto stroke = constSound("stroke", 4800, 1.0f / 1024);
        m.startVoice(1, song, 0);
        for (std::size_t i = 1; i < Mixer::kMaxVoices + 10; ++i)
            m.startVoice(i + 1, stroke, 0);
        std::vector<float> out(2 * 480);
        m.render(out.data(), 480);
        EXPECT_EQ(m.droppedVoices(), 10u) << c.what;
        // The song and 255 strokes play on once the stolen strokes have faded.
        EXPECT_FLOAT_EQ(out[2 * 300], song->sample(0) + float(Mixer::kMaxVoices - 1) * stroke->sample(0)) << c.what;
    }
}

TEST(Mixer, APoolOfSongsTakesNoNewVoice)
{
    Mixer m;
    const auto song = constSong("song", 4800, 1.0f / 4096);
    const auto stroke = constSound("stroke", 4800, 1.0f / 1024);
    for (std::size_t i = 0; i < Mixer::kMaxVoices; ++i)
        m.startVoice(i + 1, song, 0);
    m.startVoice(9999, stroke, 0);
    std::vector<float> out(2 * 10);
    m.render(out.data(), 10);
    EXPECT_EQ(m.droppedVoices(), 1u);
    EXPECT_EQ(out[0], float(Mixer::kMaxVoices) / 4096);
}

// ---- [SECTION] Loudness ----------------------------------------------------

TEST(Mixer, SoftKneeIsExactBelowTheThresholdSmoothAboveAndNeverPastOne)
{
    EXPECT_EQ(Mixer::softKnee(0.0f), 0.0f);
    EXPECT_EQ(Mixer::softKnee(0.5f), 0.5f);
    EXPECT_EQ(Mixer::softKnee(-Mixer::kThreshold), -Mixer::kThreshold);
    float prev = 0.0f;
    for (float x = 0.0f; x < 50.0f; x += 0.001f) {
        const float y = Mixer::softKnee(x);
        ASSERT_LE(y, 1.0f) << x;
        ASSERT_GE(y, prev) << x;             // monotone: no fold-over
        ASSERT_LE(y - prev, 0.0011f) << x;   // continuous: no step at the knee
        ASSERT_EQ(Mixer::softKnee(-x), -y);  // symmetric
        prev = y;
    }
    EXPECT_LT(Mixer::softKnee(1.0f), 1.0f);  // a full-scale sum is bent, not clipped
}

TEST(Mixer, ManyLoudVoicesStayWithinFullScaleWithoutHardClipping)
{
    MixRig rig;
    const auto loud = monoSound("loud", 24000, 0.9f);
    for (int i = 0; i < 64; ++i) {
        rig.at(i * 1.5);
        rig.audio.play(loud);
    }
    float lowest = 1.0f;
    for (double t = 5; t <= 300; t += 5) {
        rig.renderTo(t);
        lowest = std::min(lowest, rig.mixer.mixer().limiterGain());
    }
    EXPECT_LT(lowest, 1.0f);
    rig.renderTo(700);
    float peak = 0.0f;
    std::size_t atFullScale = 0;
    for (float v : rig.mixer.recorded()) {
        peak = std::max(peak, std::fabs(v));
        atFullScale += std::fabs(v) >= 1.0f;
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.7f);  // still loud
    EXPECT_EQ(atFullScale, 0u);
}

TEST(Mixer, TheLimiterLetsGoAfterALoudPassage)
{
    MixRig rig;
    const auto loud = constSound("loud", 4800, 0.6f);
    const auto bed = monoSound("bed", 48000 * 3, 0.1f, 200);
    const auto quiet = monoSound("quiet", 4800, 0.3f);
    rig.at(0);
    rig.audio.play(bed);  // sounds on under the loud passage and after it
    rig.audio.play(loud);
    rig.audio.play(loud);  // 1.2 and more: limited
    rig.renderTo(50);
    EXPECT_LT(rig.mixer.mixer().limiterGain(), 0.8f);
    // Two seconds later the gain is back at 1 and the sum exact again.
    rig.at(2100);
    rig.audio.play(quiet);
    rig.renderTo(2300);
    EXPECT_EQ(rig.mixer.mixer().limiterGain(), 1.0f);
    const std::int64_t start = frameOf(2100);
    for (std::int64_t i = 0; i < 4800; ++i)
        ASSERT_EQ(rig.left(start + i), quiet->sample(std::size_t(i)) + bed->sample(std::size_t(start + i))) << i;
}

// A drum hit as the pads play it: a quick attack onto three decaying modes, peaking near peak.
std::shared_ptr<const SoundData> drumHit(const char* name, double peak, double decayPerS)
{
    std::vector<double> x(24000);
    double top = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / SoundData::kRate;
        const double attack = 1.0 - std::exp(-t / 0.0004);
        x[i] = attack * std::exp(-t * decayPerS) *
               (std::sin(2 * M_PI * 151 * t) + 0.5 * std::sin(2 * M_PI * 337 * t + 0.4) +
                   0.2 * std::sin(2 * M_PI * 1130 * t + 1.1));
        top = std::max(top, std::fabs(x[i]));
    }
    auto d = std::make_shared<SoundData>();
    d->name = name;
    for (double v : x)
        d->pcm.push_back(pcm16(v * peak / top));
    d->measurePeaks();
    return d;
}

// What a limiter adds to a signal beyond a change of level, in dB of what
// comes out: y against x scaled by its best gain in each 10 ms window, so a
// gain that rides slowly counts as none, while a bent or clipped peak, or a
// gain that jumps within a few milliseconds, counts in full.
double distortionDb(const std::vector<double>& x, const std::vector<float>& y)
{
    constexpr std::size_t kWindow = 480;
    double err = 0, yy = 0;
    for (std::size_t from = 0; from < x.size(); from += kWindow) {
        const std::size_t to = std::min(x.size(), from + kWindow);
        double xy = 0, xx = 0;
        for (std::size_t i = from; i < to; ++i) {
            xy += x[i] * y[i];
            xx += x[i] * x[i];
        }
        const double a = xx > 0 ? xy / xx : 0.0;
        for (std::size_t i = from; i < to; ++i) {
            err += (y[i] - a * x[i]) * (y[i] - a * x[i]);
            yy += double(y[i]) * y[i];
        }
    }
    return 10 * std::log10(err / yy);
}

struct PileCase {
    const char* name;
    int hits;
    double decayPerS;
};

std::ostream& operator<<(std::ostream& os, const PileCase& c) { return os << c.name; }

class IdenticalHitsAtOnce : public testing::TestWithParam<PileCase> {};

TEST_P(IdenticalHitsAtOnce, AreLimitedWithoutCrunch)
{
    // Many pads struck in one instant sum to many times full scale: the
    // limited sum must still be the same hit, only quieter.
    const PileCase& c = GetParam();
    MixRig rig;
    const auto hit = drumHit("hit", 0.85, c.decayPerS);
    rig.at(100);
    for (int i = 0; i < c.hits; ++i)
        rig.audio.play(hit);
    rig.renderTo(700);
    const std::int64_t at = frameOf(100);
    std::vector<double> x;
    std::vector<float> y;
    float peak = 0;
    for (std::int64_t f = at; f < rig.frames(); ++f) {
        x.push_back(c.hits * double(MixRig::sampleOf(*hit, f - at)));
        y.push_back(rig.left(f));
        peak = std::max(peak, std::fabs(rig.left(f)));
    }
    const double d = distortionDb(x, y);
    std::printf("%s: distortion %.1f dB, peak %.3f\n", c.name, d, peak);
    EXPECT_LE(d, -30.0);
    EXPECT_LE(peak, Mixer::kThreshold * 1.0001f) << "the look-ahead left the knee nothing to do";
    EXPECT_GT(peak, 0.8f * Mixer::kThreshold) << "still loud";
}

const PileCase kPiles[] = {
    {"ThirtyTwoRinging", 32, 8.0},
    {"ThirtyTwoShort", 32, 25.0},
    {"FourShort", 4, 25.0},
    {"TwoRinging", 2, 8.0},
};

INSTANTIATE_TEST_SUITE_P(Piles, IdenticalHitsAtOnce, testing::ValuesIn(kPiles),
    [](const testing::TestParamInfo<PileCase>& info) { return std::string(info.param.name); });

// ---- [SECTION] The shipped strokes -------------------------------------------

// A shipped stroke, as the catalogue holds it.
std::shared_ptr<const SoundData> shippedStroke(const std::string& name)
{
    WavData wav = WavFile::readFile(std::string(TABUH_ASSET_DIR) + "/" + AssetCatalogue::soundPath(name));
    auto d = std::make_shared<SoundData>();
    d->name = name;
    d->channels = wav.channels;
    d->pcm = std::move(wav.samples);
    d->measurePeaks();
    return d;
}

class ShippedStroke : public testing::TestWithParam<std::string> {};

TEST_P(ShippedStroke, ThirtyTwoAtOnceAreLimitedWithoutCrunch)
{
    // Every pad of a page struck in one instant, many times over.
    MixRig rig;
    const auto hit = shippedStroke(GetParam());
    ASSERT_EQ(hit->channels, 1);
    rig.at(100);
    for (int i = 0; i < 32; ++i)
        rig.audio.play(hit);
    rig.renderTo(100 + hit->lengthMs() + 50);
    const std::int64_t at = frameOf(100);
    std::vector<double> x;
    std::vector<float> y;
    for (std::int64_t f = at; f < rig.frames(); ++f) {
        x.push_back(32.0 * MixRig::sampleOf(*hit, f - at));
        y.push_back(rig.left(f));
    }
    const double d = distortionDb(x, y);
    std::printf("%s: 32 at once, distortion %.1f dB\n", GetParam().c_str(), d);
    EXPECT_LE(d, -30.0);
}

TEST_P(ShippedStroke, AStopWhileItRingsDoesNotClick)
{
    // Stopped 40 ms after its start, in the middle of its ring.
    MixRig rig;
    const auto hit = shippedStroke(GetParam());
    rig.at(100);
    rig.audio.play(hit);
    rig.at(140);
    rig.audio.stopAll();
    rig.renderTo(200);
    const std::size_t at = std::size_t(frameOf(140)), w = 480;
    const double before = energyAbove3k(rig.mixer.recorded(), at - w, at);
    const double after = energyAbove3k(rig.mixer.recorded(), at, at + w);
    std::printf("%s: stop adds %+.1f dB above 3 kHz\n", GetParam().c_str(), 10 * std::log10(after / before));
    EXPECT_LE(10 * std::log10(after / before), 6.0);
}

TEST_P(ShippedStroke, OnEveryBeatOverEachSongDoesNotPumpIt)
{
    // Ten seconds of a level: the song, and the stroke caught on every beat.
    // Pumping is the song's level going down and up with the beat: the
    // gain's swing within each beat, averaged over the beats, stays small,
    // and so does the gain's mean reduction.
    for (const std::string& songName : AssetCatalogue::songNames()) {
        MixRig rig;
        auto song = std::const_pointer_cast<SoundData>(shippedStroke(songName));
        song->kind = SoundData::Kind::Song;
        const auto hit = shippedStroke(GetParam());
        rig.at(0);
        rig.audio.play(song);
        double worst = 0, sum = 0, swing = 0;
        int n = 0, beats = 0;
        for (double t = 733; t < 10000; t += 500, ++beats) {
            rig.at(t);
            rig.audio.play(hit);
            double low = 0, high = 1e9;
            for (double u = t + 2; u <= t + 500; u += 2) {
                rig.renderTo(u);
                const double db = -20 * std::log10(rig.mixer.mixer().limiterGain());
                worst = std::max(worst, db);
                low = std::max(low, db);
                high = std::min(high, db);
                sum += db;
                ++n;
            }
            swing += low - high;
        }
        std::printf("%s over %s: swing %.3f dB a beat, mean reduction %.3f dB, deepest %.2f dB\n", GetParam().c_str(),
            songName.c_str(), swing / beats, sum / n, worst);
        EXPECT_LE(swing / beats, 0.5) << songName;
        EXPECT_LE(sum / n, 0.5) << songName;
        EXPECT_LE(worst, 3.0) << songName;
    }
}

INSTANTIATE_TEST_SUITE_P(Strokes, ShippedStroke, testing::ValuesIn(AssetCatalogue::strokeNames()),
    [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(Mixer, AStrokeOnEveryBeatDoesNotPumpTheSong)
{
    // A song at its mastered level and a loud stroke on every beat above it:
    // where the sum passes the threshold the gain dips, but only briefly and
    // by little, so the song does not breathe with the beat.
    MixRig rig;
    auto bed = std::make_shared<SoundData>();
    bed->name = "song";
    bed->channels = 2;
    bed->kind = SoundData::Kind::Song;
    for (int i = 0; i < 48000 * 6; ++i) {
        const double t = double(i) / SoundData::kRate;
        const double v = 0.2 * std::sin(2 * M_PI * 98 * t) + 0.1 * std::sin(2 * M_PI * 293 * t) +
                         0.05 * std::sin(2 * M_PI * 587 * t);  // peaks near 0.35, the songs' ceiling
        bed->pcm.push_back(pcm16(v));
        bed->pcm.push_back(pcm16(0.9 * v));
    }
    bed->measurePeaks();
    const std::shared_ptr<const SoundData> song = bed;
    const auto stroke = drumHit("stroke", 0.85, 12.0);
    rig.at(0);
    rig.audio.play(song);
    double worst = 0, sum = 0;
    int n = 0;
    for (double t = 250; t < 5500; t += 500) {
        rig.at(t);
        rig.audio.play(stroke);
        for (double u = t + 2; u < t + 500; u += 2) {
            rig.renderTo(u);
            const double db = -20 * std::log10(rig.mixer.mixer().limiterGain());
            worst = std::max(worst, db);
            sum += db;
            ++n;
        }
    }
    std::printf("deepest dip %.2f dB, mean %.2f dB\n", worst, sum / n);
    EXPECT_LE(worst, 1.5);
    EXPECT_LE(sum / n, 0.15);
}

// A level's song goes down under the level's own caught strokes: from the
// stroke's first frame, 2 ms down to kDuckGain, held 250 ms, 100 ms back up;
// a second catch while ducked holds it longer. A pad's stroke (no owner)
// and another owner's leave the song exact.
TEST(Mixer, ASongGoesDownUnderItsOwnersStrokesOnly)
{
    struct Case {
        const char* name;
        std::uint64_t strokeOwner;
        bool ducks;
    };
    for (const Case& c :
        {Case{"the song's own level", 1, true}, Case{"a pad", 0, false}, Case{"another level", 2, false}}) {
        SCOPED_TRACE(c.name);
        MixRig rig;
        auto bed = std::const_pointer_cast<SoundData>(constSound("song", 48000, 0.25f));
        bed->kind = SoundData::Kind::Song;
        const std::shared_ptr<const SoundData> song = bed;
        const auto hit = constSound("hit", 480, 0.1f);
        rig.at(0);
        rig.audio.play(song, 1);
        rig.at(100);
        rig.audio.play(hit, c.strokeOwner);
        rig.at(200);
        rig.audio.play(hit, c.strokeOwner);  // a second catch while ducked
        rig.renderTo(1000);
        const std::int64_t first = frameOf(100), second = frameOf(200);
        const float low = Mixer::kDuckGain;
        for (std::int64_t f = 0; f < frameOf(1000); ++f) {
            float g = 1.0f;
            if (c.ducks && f >= second)
                g = Mixer::duckGain(low, f - second);
            else if (c.ducks && f >= first)
                g = Mixer::duckGain(1.0f, f - first);
            const float want =
                MixRig::sampleOf(*song, f) * g + MixRig::sampleOf(*hit, f - first) + MixRig::sampleOf(*hit, f - second);
            ASSERT_NEAR(rig.left(f), want, 1e-6) << f;
        }
        if (c.ducks) {
            EXPECT_NEAR(Mixer::duckGain(1.0f, Mixer::kDuckAttackFrames), low, 1e-7);
            EXPECT_EQ(Mixer::duckGain(low, Mixer::kDuckHoldFrames + Mixer::kDuckReleaseFrames), 1.0f);
            EXPECT_NEAR(rig.left(second + 11000), 0.25f * low, 1e-6) << "held from the second catch";
            EXPECT_NEAR(rig.left(second + 12000 + 4800 + 10), 0.25f, 1e-6) << "and back";
        }
    }
}

// ---- [SECTION] Threads -----------------------------------------------------

struct RestStep {
    const char* what;
    std::function<void(Mixer&, std::vector<float>&)> step;
    bool atRest;
    int announced;  // commands announced so far
};

// The mixer is at rest (its render would write only silence) exactly when
// no voice sounds or fades and no command waits, and each command queued
// is announced once, as it is queued, so a resting audio thread can wake.
TEST(Mixer, IsAtRestOnlyWithNothingToPlayAndAnnouncesEachCommand)
{
    Mixer m;
    int announced = 0;
    m.setOnQueued([&] { ++announced; });
    const auto s = monoSound("short", 480, 0.5f);  // 10 ms
    auto render = [](int frames) {
        return [frames](Mixer& mx, std::vector<float>& out) {
            out.assign(std::size_t(2 * std::max(frames, 1)), 0.0f);
            mx.render(out.data(), frames);
        };
    };
    const RestStep steps[] = {
        {"new", [](Mixer&, std::vector<float>&) {}, true, 0},
        {"a voice queued", [&](Mixer& mx, std::vector<float>&) { mx.startVoice(1, s, 0); }, false, 1},
        {"the voice sounding", render(128), false, 1},
        {"the voice played to its end", render(480), true, 1},
        {"a stop queued with nothing sounding", [](Mixer& mx, std::vector<float>&) { mx.stopAllVoices(); }, false, 2},
        {"the stop taken, no frames", render(0), true, 2},
        {"a voice of an owner queued", [&](Mixer& mx, std::vector<float>&) { mx.startVoice(2, s, 7); }, false, 3},
        {"it sounds", render(64), false, 3},
        {"its owner stopped", [](Mixer& mx, std::vector<float>&) { mx.stopOwnerVoices(7); }, false, 4},
        {"it fades", render(128), false, 4},
        {"the fade ended", render(Mixer::kFadeFrames), true, 4},
    };
    std::vector<float> out;
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        st.step(m, out);
        EXPECT_EQ(m.atRest(), st.atRest);
        EXPECT_EQ(announced, st.announced);
    }
    m.setOnQueued({});
    m.stopAllVoices();
    EXPECT_EQ(announced, 4) << "announced after the listener was taken away";
}

TEST(Mixer, EveryCommandCrossesTheQueueFromAnotherThread)
{
    // One thread plays, another renders, as on a device. Each voice is one
    // sample of 2^-12, so the total of everything rendered counts the
    // voices exactly, whatever the interleaving. The player keeps fewer
    // than a pool's worth of voices outstanding, so none has to give way.
    Mixer m;
    const auto blip = constSound("blip", 1, 1.0f / 4096);
    constexpr long kPlays = 20000;
    std::atomic<long> heard{0};
    std::thread app([&] {
        for (long i = 0; i < kPlays; ++i) {
            while (i - heard.load() >= 200)
                std::this_thread::yield();
            m.startVoice(VoiceId(i + 1), blip, 0);
        }
    });
    double total = 0.0;
    std::vector<float> out(2 * 256);
    for (long renders = 0; heard.load() < kPlays && renders < 50'000'000; ++renders) {
        m.render(out.data(), 256);
        for (std::size_t i = 0; i < out.size(); i += 2)
            total += out[i];
        heard.store(std::lround(total * 4096));
    }
    app.join();
    EXPECT_EQ(total, kPlays / 4096.0);
    EXPECT_EQ(m.droppedCommands(), 0u);
    EXPECT_EQ(m.droppedVoices(), 0u);
}

}  // namespace
