#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/headless_mixer.h"
#include "platform/headless/virtual_clock.h"
#include "platform/mixer.h"

namespace {

// A mono sound whose every sample differs from its neighbours, so a
// misplaced sample or a wrong start shows: a decaying sine, never zero at
// its first and last samples.
std::shared_ptr<const SoundData> monoSound(const char* name, std::size_t frames, float amp, double hz = 441.0)
{
    auto d = std::make_shared<SoundData>();
    d->name = name;
    d->channels = 1;
    d->samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / SoundData::kRate;
        d->samples[i] = float(amp * (0.6 + 0.4 * std::exp(-t * 8.0)) * std::sin(2 * M_PI * hz * t + 0.7));
    }
    return d;
}

// A stereo sound with different content on each side.
std::shared_ptr<const SoundData> stereoSound(const char* name, std::size_t frames, float amp)
{
    auto d = std::make_shared<SoundData>();
    d->name = name;
    d->channels = 2;
    d->samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        d->samples[2 * i] = amp * float(i % 97) / 97.0f + 0.01f;
        d->samples[2 * i + 1] = -amp * float(i % 61) / 61.0f - 0.02f;
    }
    return d;
}

// A sound that holds one value.
std::shared_ptr<const SoundData> constSound(const char* name, std::size_t frames, float value)
{
    auto d = std::make_shared<SoundData>();
    d->name = name;
    d->channels = 1;
    d->samples.assign(frames, value);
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
        return i >= 0 && i < std::int64_t(s.frames()) ? s.samples[std::size_t(i)] : 0.0f;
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
        ASSERT_EQ(rig.left(start + i), s->samples[std::size_t(2 * i)]);
        ASSERT_EQ(rig.right(start + i), s->samples[std::size_t(2 * i + 1)]);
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

TEST(Mixer, StopAllSilencesEveryVoiceAndAPlayAfterItIsHeardFromItsFirstSample)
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
    for (std::int64_t f = stop; f < rig.frames(); ++f) {
        ASSERT_EQ(rig.left(f), MixRig::sampleOf(*stroke, f - stop)) << "frame " << f;
        ASSERT_EQ(rig.right(f), MixRig::sampleOf(*stroke, f - stop)) << "frame " << f;
    }
    EXPECT_EQ(rig.audio.playing().size(), 0u);
}

TEST(Mixer, StoppingOneOwnerLeavesTheOthers)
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
    for (std::int64_t f = 0; f < rig.frames(); ++f) {
        const float first = f < stop ? MixRig::sampleOf(*a, f) : 0.0f;
        ASSERT_EQ(rig.left(f), first + MixRig::sampleOf(*b, f) + MixRig::sampleOf(*c, f)) << "frame " << f;
    }
    std::vector<std::string> names;
    for (const auto& p : rig.audio.playing())
        names.push_back(p.name);
    // 600 ms is past every sound's end (500 ms).
    EXPECT_TRUE(names.empty());
}

TEST(Mixer, WhenThePoolIsFullTheOldestVoiceGivesWay)
{
    Mixer m;
    const float oldValue = 1.0f / 512, newValue = 1.0f / 1024;
    const auto old = constSound("old", 100, oldValue);
    const auto young = constSound("young", 100, newValue);
    const std::size_t extra = 44;
    for (std::size_t i = 0; i < extra; ++i)
        m.startVoice(i + 1, old, 0);
    for (std::size_t i = 0; i < Mixer::kMaxVoices; ++i)
        m.startVoice(extra + i + 1, young, 0);
    std::vector<float> out(2 * 10);
    m.render(out.data(), 10);
    EXPECT_EQ(m.activeVoices(), Mixer::kMaxVoices);
    EXPECT_EQ(m.droppedVoices(), extra);
    EXPECT_EQ(out[0], float(Mixer::kMaxVoices) * newValue);  // only the young voices sound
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
    EXPECT_LT(rig.mixer.mixer().limiterGain(), 1.0f);
}

TEST(Mixer, TheLimiterLetsGoAfterALoudPassage)
{
    MixRig rig;
    const auto loud = constSound("loud", 4800, 0.6f);
    const auto quiet = monoSound("quiet", 4800, 0.3f);
    rig.at(0);
    rig.audio.play(loud);
    rig.audio.play(loud);  // 1.2: limited
    rig.renderTo(100);
    EXPECT_LT(rig.mixer.mixer().limiterGain(), 0.8f);
    // Two seconds of silence later the gain is back at 1 and the sum exact.
    rig.at(2100);
    rig.audio.play(quiet);
    rig.renderTo(2300);
    EXPECT_EQ(rig.mixer.mixer().limiterGain(), 1.0f);
    const std::int64_t start = frameOf(2100);
    for (std::int64_t i = 0; i < 4800; ++i)
        ASSERT_EQ(rig.left(start + i), quiet->samples[std::size_t(i)]) << i;
}

// ---- [SECTION] Threads -----------------------------------------------------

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
