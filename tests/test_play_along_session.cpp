// A lesson played along with through a microphone: PlayAlongSession over a
// fake device that delivers a take in bursts, one per display frame, with a
// delay of its own, and that fails to open as a device can; and a lesson
// whose own sound comes back into the microphone through the room while the
// learner plays along, told apart with the lesson's plan as the reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "assets/wav_file.h"
#include "audio/listen/lesson_reference.h"
#include "audio/listen/lesson_tick.h"
#include "audio/listen/play_along_session.h"
#include "audio/listen/stroke_set.h"

namespace {

constexpr double kRate = Microphone::kRate;

// A device that serves its samples as they would have been captured by the time the test says it is.
class FakeMicrophone : public Microphone {
public:
    bool open() override
    {
        ++opens;
        if (fails) {
            error_ = failure;
            return false;
        }
        error_.clear();
        isOpen = true;
        return true;
    }
    std::size_t read(std::span<float> out) override
    {
        ++reads;
        const auto due = std::min(samples.size(), static_cast<std::size_t>(std::max(0.0, nowS - heardAgo) * kRate));
        const std::size_t n = std::min(out.size(), due > served ? due - served : 0);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(served), n, out.begin());
        served += n;
        return n;
    }
    void close() override { isOpen = false; }
    const std::string& error() const override { return error_; }
    std::size_t dropped() const override { return 0; }
    double delayS() const override { return saysHeardAgo; }

    bool fails = false;
    std::string failure;  // what error() says when open() fails
    std::vector<float> samples;
    double nowS = 0;          // seconds since the device opened
    double heardAgo = 0;      // how long after it was heard a frame is served
    double saysHeardAgo = 0;  // what delayS() says of it
    std::size_t served = 0;
    int opens = 0, reads = 0;
    bool isOpen = false;

private:
    std::string error_;
};

std::vector<float> stroke(const std::string& name)
{
    return WavFile::toFloat(WavFile::readFile(std::string(TABUH_ASSET_DIR) + "/sounds/" + name + ".wav").samples);
}

struct Refusal {
    const char* name;
    const char* error;
    const char* said;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PlayAlongSessionRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(PlayAlongSessionRefused, SaysWhyAndStaysOff)
{
    FakeMicrophone mic;
    mic.fails = true;
    mic.failure = GetParam().error;
    PlayAlongSession session(mic);
    EXPECT_FALSE(session.start({}, *StrokeSet::instrument("Rebana")));
    EXPECT_FALSE(session.on());
    EXPECT_EQ(session.unavailable(), GetParam().said);
    EXPECT_EQ(session.playAlong(), nullptr);
    session.frame(1.0);
    EXPECT_EQ(mic.reads, 0);
    EXPECT_EQ(mic.opens, 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayAlongSessionRefused,
    ::testing::Values(Refusal{"noDevice", "No microphone", "No microphone"},
        Refusal{"refused", "Microphone not allowed", "Microphone not allowed"},
        Refusal{"unexplained", "", "No microphone"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayAlongSession, JudgesATakeReadInBurstsAndFindsTheDelay)
{
    const int tak = *StrokeSet::find("Rebana_tak"), dung = *StrokeSet::find("Rebana_dung");
    // One pass of eight notes 0.5 s apart from lesson time 2 s; the session starts at lesson time 1 s.
    std::vector<LessonPasses::Pass> passes(1);
    passes[0].start = 2.0;
    passes[0].end = 6.0;
    for (int k = 0; k < 8; ++k)
        passes[0].notes.push_back({2.0 + 0.5 * k, k % 3 ? tak : dung});
    // The learner plays 25 ms late; what the device delivers comes 40 ms after the sound.
    FakeMicrophone mic;
    mic.samples.assign(static_cast<std::size_t>(6.0 * kRate), 0.0f);
    for (const auto& n : passes[0].notes) {
        const auto x = stroke(std::string(StrokeSet::name(n.stroke)));
        const auto at = static_cast<std::size_t>((n.time + 0.025 + 0.040 - 1.0) * kRate);
        for (std::size_t i = 0; i < x.size() && at + i < mic.samples.size(); ++i)
            mic.samples[at + i] += x[i];
    }
    PlayAlongSession session(mic);
    ASSERT_TRUE(session.start(passes, *StrokeSet::instrument("Rebana")));
    EXPECT_TRUE(session.on());
    EXPECT_TRUE(mic.isOpen);
    // Display frames of 60 a second, the player's position moving once a video frame (30 a second).
    for (int f = 1; f <= 6 * 60; ++f) {
        mic.nowS = f / 60.0;
        session.frame(1.0 + std::floor(mic.nowS * 30.0) / 30.0);
    }
    ASSERT_NE(session.playAlong(), nullptr);
    ASSERT_EQ(session.playAlong()->judged().size(), 1u);
    const auto& pass = session.playAlong()->judged()[0].result;
    EXPECT_EQ(pass.summary.missed, 0);
    EXPECT_EQ(pass.summary.wrongStroke, 0);
    EXPECT_EQ(pass.summary.onTime, 8);
    // Unknown, the delay takes the learner's steady lean with it: 65 ms in all, each note on it.
    EXPECT_NEAR(pass.summary.latency, 0.065, 0.004);
    for (const auto& m : pass.marks)
        EXPECT_NEAR(m.offset, 0.0, 0.004);

    // Stopping lets the device go and forgets; a new start begins afresh.
    session.stop();
    EXPECT_FALSE(mic.isOpen);
    EXPECT_EQ(session.playAlong(), nullptr);
    ASSERT_TRUE(session.start(passes, *StrokeSet::instrument("Rebana")));
    EXPECT_TRUE(session.playAlong()->judged().empty());
    EXPECT_EQ(mic.opens, 2);
}

// A device whose frames come 40 ms after they were heard (a browser's queues):
// told as known, the delay is taken off each block's stamp, and the marks
// show the learner's own 25 ms; a device that cannot tell leaves it in them.
TEST(PlayAlongSession, TakesTheDelayTheMicrophoneSaysOffItsStamps)
{
    const int tak = *StrokeSet::find("Rebana_tak");
    std::vector<LessonPasses::Pass> passes(1);
    passes[0].start = 2.0;
    passes[0].end = 6.0;
    for (int k = 0; k < 8; ++k)
        passes[0].notes.push_back({2.0 + 0.5 * k, tak});
    struct Case {
        double says, offset;
    };
    for (const Case c : {Case{0.040, 0.025}, Case{0.0, 0.065}}) {
        SCOPED_TRACE(c.says);
        FakeMicrophone mic;
        mic.heardAgo = 0.040;
        mic.saysHeardAgo = c.says;
        mic.samples.assign(static_cast<std::size_t>(6.0 * kRate), 0.0f);
        const auto x = stroke("Rebana_tak");
        for (const auto& n : passes[0].notes) {
            const auto at = static_cast<std::size_t>((n.time + 0.025 - 1.0) * kRate);
            for (std::size_t i = 0; i < x.size() && at + i < mic.samples.size(); ++i)
                mic.samples[at + i] += x[i];
        }
        PlayAlongSession session(mic);
        ASSERT_TRUE(session.start(passes, *StrokeSet::instrument("Rebana"), 0.0));
        for (int f = 1; f <= 7 * 60; ++f) {
            mic.nowS = f / 60.0;
            session.frame(1.0 + std::floor(mic.nowS * 30.0) / 30.0);
        }
        ASSERT_EQ(session.playAlong()->judged().size(), 1u);
        const auto& pass = session.playAlong()->judged()[0].result;
        EXPECT_EQ(pass.summary.missed, 0);
        EXPECT_NEAR(pass.summary.meanOffset, c.offset, 0.004);
    }
}

// A lesson laid out as the lesson tool lays one: each stroke shown alone four
// times, a count-in, the pattern slowly twice and at tempo twice with a
// click on every beat, every sound in a `sound` line.
std::string rebanaLesson()
{
    const std::string dung = "Rebana_dung", tak = "Rebana_tak";
    const std::vector<const std::string*> pattern{&dung, &tak, nullptr, &tak, &dung, nullptr, &tak, &tak};
    std::string passes, sounds;
    char line[128];
    auto sound = [&](double t, const std::string& name, double gain) {
        std::snprintf(line, sizeof line, "sound %.6f %s %.4f\n", t, name.c_str(), gain);
        sounds += line;
    };
    double t = 1.0;
    for (const auto* name : {&dung, &tak}) {
        for (int k = 0; k < 4; ++k)
            sound(t + 1.2 + 1.8 * k, *name, 0.9);
        t += 9.0;
    }
    for (const bool slow : {true, false}) {
        const double step = slow ? 1.0 : 0.5;
        for (int b = 0; b < 4; ++b)
            sound(t + b * step, b == 0 ? "accent" : "tick", b == 0 ? 0.5 : 0.35);
        t += 4 * step;
        for (int p = 0; p < 2; ++p) {
            std::snprintf(line, sizeof line, "pass %.6f %.6f %s\n", t, t + 8 * step, slow ? "slow" : "tempo");
            passes += line;
            for (std::size_t k = 0; k < pattern.size(); ++k) {
                const double at = t + static_cast<double>(k) * step;
                sound(at, k == 0 ? "accent" : "tick", k == 0 ? 0.28 : 0.2);
                if (!pattern[k])
                    continue;
                std::snprintf(line, sizeof line, "note %.6f %s\n", at, pattern[k]->c_str());
                passes += line;
                sound(at, *pattern[k], k == 0 ? 1.0 : 0.8);
            }
            t += 8 * step;
        }
    }
    return passes + sounds;
}

// What one run of the lesson heard and judged.
struct Heard {
    std::vector<TimingJudge::Onset> heard;
    std::vector<PlayAlong::Judged> judged;
};

Heard playAlong(const std::vector<float>& microphone, const std::vector<LessonPasses::Pass>& passes,
    const LessonReference* reference)
{
    FakeMicrophone mic;
    mic.samples = microphone;
    PlayAlongSession session(mic);
    EXPECT_TRUE(session.start(passes, *StrokeSet::instrument("Rebana"), 0.0, reference));
    // The lesson starts with the session; its position moves once a video frame.
    const double lengthS = static_cast<double>(microphone.size()) / kRate;
    for (int f = 1; f <= static_cast<int>(lengthS * 60); ++f) {
        mic.nowS = f / 60.0;
        session.frame(std::floor(mic.nowS * 30.0) / 30.0);
    }
    return {session.playAlong()->heard(), session.playAlong()->judged()};
}

TEST(PlayAlongSession, TellsTheLessonsOwnSoundInTheRoomFromTheLearner)
{
    const std::string notes = rebanaLesson();
    const auto passes = LessonPasses::parse(notes);
    const auto sounds = LessonReference::sounds(notes);
    std::vector<std::vector<float>> strokes(StrokeSet::kCount);
    const std::span<const int> rebana = *StrokeSet::instrument("Rebana");
    for (int k : rebana)
        strokes[static_cast<std::size_t>(k)] = stroke(std::string(StrokeSet::name(k)));
    const LessonReference reference(sounds, strokes, static_cast<int>(kRate));

    const double lengthS = passes.back().end + 1.5;
    auto lay = [&](std::vector<float>& into, double at, const std::vector<float>& x, float gain) {
        const auto from = static_cast<std::size_t>(std::llround(at * kRate));
        for (std::size_t i = 0; i < x.size() && from + i < into.size(); ++i)
            into[from + i] += gain * x[i];
    };
    // The learner's own drum: the strokes tuned a little higher, as no two drums sound alike.
    auto ownDrum = [](const std::vector<float>& x) {
        std::vector<float> out(static_cast<std::size_t>(static_cast<double>(x.size()) / 1.04));
        for (std::size_t i = 0; i + 1 < out.size(); ++i) {
            const double at = static_cast<double>(i) * 1.04;
            const auto k = static_cast<std::size_t>(at);
            const auto f = static_cast<float>(at - static_cast<double>(k));
            out[i] = k + 1 < x.size() ? x[k] + f * (x[k + 1] - x[k]) : 0.0f;
        }
        return out;
    };
    // The learner plays every note about 20 ms late (as a hand does, give or take 5 ms), but rests on every third
    // note at tempo.
    std::vector<float> learner(static_cast<std::size_t>(lengthS * kRate));
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.001f);
    std::uniform_real_distribution<double> hand(-0.005, 0.005);
    for (auto& v : learner)
        v = noise(random);
    std::vector<double> played;
    for (const auto& pass : passes)
        for (std::size_t n = 0; n < pass.notes.size(); ++n) {
            if (!pass.slow && n % 3 == 2)
                continue;
            played.push_back(pass.notes[n].time + 0.020 + hand(random));
            lay(learner, played.back(), ownDrum(strokes[static_cast<std::size_t>(pass.notes[n].stroke)]), 1.0f);
        }
    // The lesson's sound track comes back 30 ms late at -6 dB.
    std::vector<float> room = learner;
    const std::vector<float> ticks[2] = {LessonTick::samples(false, static_cast<int>(kRate)),
        LessonTick::samples(true, static_cast<int>(kRate))};
    for (const auto& s : sounds)
        lay(room, s.time + 0.030, s.stroke < 0 ? ticks[s.accent ? 1 : 0] : strokes[static_cast<std::size_t>(s.stroke)],
            0.5f * static_cast<float>(s.gain));

    auto nearPlayed = [&](double t) {
        for (double p : played)
            if (std::abs(t - p) < 0.045)
                return true;
        return false;
    };
    // The lesson's own strokes that the learner did not play over, and how many of its sounds were taken for the
    // learner's: not counting the second after the lesson's first sound, from which the echo's path is learnt.
    const double learnt = sounds.front().time + 1.0;
    int own = 0;
    for (const auto& s : sounds)
        own += s.stroke >= 0 && s.time > learnt && !nearPlayed(s.time + 0.030);
    auto taken = [&](const Heard& h) {
        int n = 0;
        for (const auto& o : h.heard)
            n += o.time > learnt && !nearPlayed(o.time);
        return n;
    };
    const Heard clean = playAlong(learner, passes, nullptr);
    const Heard with = playAlong(room, passes, &reference);
    const Heard without = playAlong(room, passes, nullptr);
    std::cout << "lesson's strokes taken for the learner's: " << taken(with) << " of " << own << " with the reference, "
              << taken(without) << " without\n";
    ASSERT_GT(own, 10);
    EXPECT_EQ(taken(clean), 0);
    EXPECT_LE(taken(with), 0.03 * own);

    // The learner's judged offsets as if the room were quiet.
    ASSERT_EQ(with.judged.size(), passes.size());
    ASSERT_EQ(clean.judged.size(), passes.size());
    for (std::size_t p = 0; p < passes.size(); ++p) {
        const auto &a = with.judged[p].result, &b = clean.judged[p].result;
        EXPECT_EQ(a.summary.missed, b.summary.missed) << "pass " << p;
        for (std::size_t m = 0; m < a.marks.size(); ++m) {
            EXPECT_EQ(a.marks[m].missed, b.marks[m].missed) << "pass " << p << " note " << m;
            EXPECT_NEAR(a.marks[m].offset, b.marks[m].offset, 0.004) << "pass " << p << " note " << m;
        }
    }
}

}  // namespace

namespace {

// A capture device on a clock of its own: it fills blocks of blockFrames at pace times the lesson's rate (a device a
// little slow or fast against the lesson, as a driver that sleeps whole ms per block is), each block arriving a
// random time up to jitterS after it was filled (its callback thread), and says how long ago the newest arrived, as
// SDL's does; lostAtS..lostAtS + lostS of its frames (by its own count) never reach the app, counted by dropped().
class PacedMicrophone : public Microphone {
public:
    PacedMicrophone(std::vector<float> take, double pace, double jitterS, std::uint32_t seed)
        : take_(std::move(take)), pace_(pace), random_(seed), jitter_(0.0, jitterS)
    {
    }
    bool open() override { return true; }
    std::size_t read(std::span<float> out) override
    {
        // Every block filled and arrived by now, in order.
        for (;;) {
            const double filled = static_cast<double>(blocks_ + 1) * kBlockFrames / (kRate * pace_);
            const double arrives = std::max(arrivedAt_, filled + jitter_(random_));
            if (arrives > nowS)
                break;
            arrivedAt_ = arrives;
            for (std::size_t i = 0; i < kBlockFrames; ++i) {
                const std::size_t f = blocks_ * kBlockFrames + i;
                const bool lost = f >= lostFrom() && f < lostFrom() + lostFrames();
                if (lost)
                    ++dropped_;
                else
                    queue_.push_back(f < take_.size() ? take_[f] : 0.0f);
            }
            ++blocks_;
        }
        const std::size_t n = std::min(out.size(), queue_.size());
        std::copy_n(queue_.begin(), n, out.begin());
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    void close() override {}
    const std::string& error() const override { return error_; }
    std::size_t dropped() const override { return dropped_; }
    double delayS() const override { return blocks_ ? nowS - arrivedAt_ : 0.0; }

    static constexpr std::size_t kBlockFrames = 480;
    double nowS = 0;
    double lostAtS = 0, lostS = 0;

private:
    std::size_t lostFrom() const { return static_cast<std::size_t>(lostAtS * kRate); }
    std::size_t lostFrames() const { return static_cast<std::size_t>(lostS * kRate); }

    std::vector<float> take_;
    double pace_;
    std::mt19937 random_;
    std::uniform_real_distribution<double> jitter_;
    std::vector<float> queue_;
    std::size_t blocks_ = 0, dropped_ = 0;
    double arrivedAt_ = 0;
    std::string error_;
};

struct Capture {
    const char* name;
    double pace;            // the device's frames a second, as a share of the lesson's
    double jitterS;         // how late a block may arrive after it was filled
    double displayJitterS;  // how far a display frame may stray from its 60 a second
    double lostAtS, lostS;  // frames lost on the way, by the device's count
    double standsS;         // how long the lesson stands at its start once the device opened (a player starting)
};

void PrintTo(const Capture& c, std::ostream* os) { *os << c.name; }

class PlayAlongSessionCapture : public ::testing::TestWithParam<Capture> {};

// The learner plays a lesson's eight notes 25 ms late, recorded on the
// device's own clock: however its blocks come (late, early, in jittered
// bursts, some lost), and however long the lesson stood before it played,
// each note is placed where it was played. Stamped by
// the blocks' arrival instead, a device 1 % slow would put the last notes
// some 60 ms later, and one 5 % fast 300 ms earlier; frames lost and not
// counted would put everything after them early by as much, and an anchor
// taken while the lesson stood would put everything late.
TEST_P(PlayAlongSessionCapture, PlacesEveryNoteByTheDevicesOwnClock)
{
    const Capture c = GetParam();
    const int tak = *StrokeSet::find("Rebana_tak"), dung = *StrokeSet::find("Rebana_dung");
    std::vector<LessonPasses::Pass> passes(1);
    passes[0].start = 2.0;
    passes[0].end = 7.0;
    for (int k = 0; k < 8; ++k)
        passes[0].notes.push_back({2.0 + 0.6 * k, k % 3 ? tak : dung});
    // The device opens at lesson time 1 s, which stands for standsS: its frame n was heard at 1 + n / rate - standsS,
    // the lost ones too.
    std::vector<float> take(static_cast<std::size_t>(7.5 * kRate), 0.0f);
    for (const auto& n : passes[0].notes) {
        const auto x = stroke(std::string(StrokeSet::name(n.stroke)));
        const auto at = static_cast<std::size_t>((n.time + 0.025 - 1.0 + c.standsS) * kRate);
        for (std::size_t i = 0; i < x.size() && at + i < take.size(); ++i)
            take[at + i] += x[i];
    }
    PacedMicrophone mic(take, c.pace, c.jitterS, 5);
    mic.lostAtS = c.lostAtS;
    mic.lostS = c.lostS;
    PlayAlongSession session(mic);
    ASSERT_TRUE(session.start(passes, *StrokeSet::instrument("Rebana"), 0.0));
    std::mt19937 random(9);
    std::uniform_real_distribution<double> display(-c.displayJitterS, c.displayJitterS);
    for (int f = 1; f <= 9 * 60; ++f) {
        mic.nowS = f / 60.0 + display(random);
        // The player's position moves once a video frame (30 a second).
        session.frame(1.0 + std::floor(std::max(0.0, mic.nowS - c.standsS) * 30.0) / 30.0);
    }
    ASSERT_EQ(session.playAlong()->judged().size(), 1u);
    const auto& pass = session.playAlong()->judged()[0].result;
    EXPECT_EQ(pass.summary.missed, 0);
    EXPECT_EQ(pass.summary.onTime, 8);
    for (std::size_t k = 0; k < pass.marks.size(); ++k)
        EXPECT_NEAR(pass.marks[k].offset, 0.025, 0.006) << "note " << k;
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayAlongSessionCapture,
    ::testing::Values(Capture{"onTime", 1.0, 0.0, 0.0, 0.0, 0.0, 0.0}, Capture{"slow", 0.99, 0.0, 0.0, 0.0, 0.0, 0.0},
        Capture{"fast", 1.05, 0.0, 0.0, 0.0, 0.0, 0.0}, Capture{"jittery", 1.0, 0.004, 0.004, 0.0, 0.0, 0.0},
        Capture{"slowAndJittery", 0.99, 0.004, 0.004, 0.0, 0.0, 0.0},
        Capture{"loses40ms", 1.0, 0.0, 0.0, 2.9, 0.04, 0.0}, Capture{"loses300ms", 1.0, 0.0, 0.0, 2.9, 0.3, 0.0},
        Capture{"standsAMoment", 1.0, 0.0, 0.0, 0.0, 0.0, 2.0 / 30.0},
        Capture{"standsASecond", 1.0, 0.0, 0.0, 0.0, 0.0, 1.0},
        Capture{"slowAndStands", 0.99, 0.004, 0.004, 0.0, 0.0, 0.3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A pass's last note 100 ms before its end, and a capture whose frames come 500 ms after they were heard (the
// microphone says so): the pass waits for the sound over its end and hears that note. A capture that stops
// before the pass ends is waited for a second at most: the pass is judged then, the notes after it missed.
TEST(PlayAlongSession, APassWaitsForTheSoundOverItsEndAtMostASecond)
{
    const int tak = *StrokeSet::find("Rebana_tak");
    std::vector<LessonPasses::Pass> passes(1);
    passes[0].start = 2.0;
    passes[0].end = 5.6;
    for (int k = 0; k < 8; ++k)
        passes[0].notes.push_back({2.0 + 0.5 * k, tak});
    struct Case {
        double lateS, stopsAtS;  // how late the frames come; the lesson time after which none come
        double judgedByS;        // the lesson time by which the pass is judged (and not a frame before)
        int missed;
    };
    for (const Case c : {Case{0.5, 99.0, 6.25, 0}, Case{0.0, 4.2, 6.75, 3}}) {
        SCOPED_TRACE(c.lateS);
        FakeMicrophone mic;
        mic.heardAgo = c.lateS;
        mic.saysHeardAgo = c.lateS;
        // The device opens at lesson time 1 s.
        mic.samples.assign(static_cast<std::size_t>((std::min(c.stopsAtS, 8.0) - 1.0) * kRate), 0.0f);
        const auto x = stroke("Rebana_tak");
        for (const auto& n : passes[0].notes) {
            const auto at = static_cast<std::size_t>((n.time + 0.02 - 1.0) * kRate);
            for (std::size_t i = 0; i < x.size() && at + i < mic.samples.size(); ++i)
                mic.samples[at + i] += x[i];
        }
        PlayAlongSession session(mic);
        ASSERT_TRUE(session.start(passes, *StrokeSet::instrument("Rebana"), 0.0));
        double judgedAt = 0;
        for (int f = 1; f <= 7 * 60 && judgedAt == 0; ++f) {
            mic.nowS = f / 60.0;
            const double position = 1.0 + std::floor(mic.nowS * 30.0) / 30.0;
            session.frame(position);
            if (!session.playAlong()->judged().empty())
                judgedAt = position;
        }
        EXPECT_GT(judgedAt, c.judgedByS - 0.1);
        EXPECT_LE(judgedAt, c.judgedByS + 1.0 / 30.0);  // the first video frame from then
        ASSERT_EQ(session.playAlong()->judged().size(), 1u);
        const auto& pass = session.playAlong()->judged()[0].result;
        EXPECT_EQ(pass.summary.missed, c.missed);
        EXPECT_NEAR(pass.summary.meanOffset, 0.02, 0.004);
    }
}

}  // namespace
