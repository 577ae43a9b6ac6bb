#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_buffer_watch.h"

namespace {

// A run of callbacks: `count` of them, each `gapMs` after the last, each taking `tookMs`.
struct Stretch {
    int count;
    double gapMs, tookMs;
};

struct WatchCase {
    const char* name;
    int frames;
    std::vector<Stretch> stretches;
    int overruns;
    bool tooSmall, over;
    bool settledFirst = true;  // the stretches follow a settling second on time
};

constexpr double kP128 = 128 * 1000.0 / 48000;  // 2.67 ms
constexpr double kP256 = 256 * 1000.0 / 48000;

// The settling second, on time.
const Stretch kSettle{400, kP128, 0.1};

const WatchCase kCases[] = {
    {"OnTimeForTheWholeWatchKeepsTheBuffer", 128, {{1200, kP128, 0.1}}, 0, false, true},
    {"OnTimeButNotYetWatchedLongEnough", 128, {{100, kP128, 0.1}}, 0, false, false},
    {"LateWhileSettlingIsNotCounted", 128, {{5, 4 * kP128, kP128 * 2}, {1500, kP128, 0.1}}, 0, false, true, false},
    {"JitterWithinTwoPeriodsIsNoOverrun", 128, {{600, kP128 * 0.4, 0.1}, {600, kP128 * 1.9, 0.1}}, 0, false, true},
    {"ThreeLateCallbacksGiveItUp", 128,
        {{50, kP128, 0.1}, {1, 3 * kP128, 0.1}, {50, kP128, 0.1}, {2, 2.5 * kP128, 0.1}}, 3, true, true},
    {"TwoLateCallbacksAreTolerated", 128, {{50, kP128, 0.1}, {2, 3 * kP128, 0.1}, {1200, kP128, 0.1}}, 2, false, true},
    {"ThreeSlowCallbacksGiveItUp", 128, {{10, kP128, 0.1}, {3, kP128, kP128 * 1.2}}, 3, true, true},
    {"SlowButWithinItsPeriodIsNoOverrun", 128, {{1200, kP128, kP128 * 0.95}}, 0, false, true},
    // What is late for 128 frames is on time for 256.
    {"TheLargerBufferHasTheLongerPeriod", 256, {{700, kP256, 0.1}, {3, 1.5 * kP256, 0.1}}, 0, false, true},
    // Once the watch is over, later trouble changes nothing.
    {"OverrunsAfterTheWatchAreNotCounted", 128, {{1200, kP128, 0.1}, {5, 4 * kP128, kP128 * 2}}, 0, false, true},
};

class AudioBufferWatchCases : public testing::TestWithParam<WatchCase> {};

TEST_P(AudioBufferWatchCases, DecidesWhetherTheBufferKeepsUp)
{
    const auto& c = GetParam();
    AudioBufferWatch w(c.frames, 48000);
    double t = 1000.0;  // the clock's value at the first callback: any
    bool first = true;
    std::vector<Stretch> all = c.stretches;
    if (c.settledFirst)
        all.insert(all.begin(), kSettle);
    for (const Stretch& r : all)
        for (int i = 0; i < r.count; ++i) {
            if (!first)
                t += r.gapMs;
            first = false;
            w.callback(t, r.tookMs);
        }
    EXPECT_EQ(w.overruns(), c.overruns);
    EXPECT_EQ(w.tooSmall(), c.tooSmall);
    EXPECT_EQ(w.over(), c.over);
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioBufferWatchCases, testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
