// A lesson played along with through a microphone: PlayAlongSession over a
// fake device that delivers a take in bursts, one per display frame, with a
// delay of its own, and that fails to open as a device can.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "assets/wav_file.h"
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
        const auto due = std::min(samples.size(), static_cast<std::size_t>(nowS * kRate));
        const std::size_t n = std::min(out.size(), due > served ? due - served : 0);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(served), n, out.begin());
        served += n;
        return n;
    }
    void close() override { isOpen = false; }
    const std::string& error() const override { return error_; }
    std::size_t dropped() const override { return 0; }

    bool fails = false;
    std::string failure;  // what error() says when open() fails
    std::vector<float> samples;
    double nowS = 0;  // seconds since the device opened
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

}  // namespace
