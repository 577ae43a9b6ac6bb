// The capture clock on the virtual clock: a device read once a display
// frame while the player's position moves once a video frame. It keeps the
// device's own frame count through slow drift and jittered reads, and
// anchors anew exactly on the breaks: a pause, a seek either way, lost
// frames told by the caller.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>

#include "audio/listen/capture_clock.h"

namespace {

constexpr double kRate = 48000.0;

struct Lesson {
    const char* name;
    double pace;         // the device's frames a second, as a share of real time
    double breakAtS;     // when the lesson breaks off (real time; 0: never)
    double pauseS;       // it stands this long there,
    double jumpS;        // or jumps this far (a seek),
    bool restart;        // or the caller says frames were lost
    double readJitterS;  // how far a read may stray from its display frame
    int anchors;         // how many times it anchors in 12 s
};

void PrintTo(const Lesson& l, std::ostream* os) { *os << l.name; }

class CaptureClockBreaks : public ::testing::TestWithParam<Lesson> {};

TEST_P(CaptureClockBreaks, KeepsTheDevicesCountAndAnchorsOnlyOnABreak)
{
    const Lesson c = GetParam();
    // The lesson's time at real time t: from 2 s, standing pauseS at the break or jumping jumpS there.
    auto lessonAt = [&](double t) {
        if (c.breakAtS == 0 || t < c.breakAtS)
            return 2.0 + t;
        if (t < c.breakAtS + c.pauseS)
            return 2.0 + c.breakAtS;
        return 2.0 + t - c.pauseS + c.jumpS;
    };
    CaptureClock clock(kRate);
    std::mt19937 random(4);
    std::uniform_real_distribution<double> jitter(-c.readJitterS, c.readJitterS);
    std::int64_t read = 0;
    double worst = 0;
    bool restarted = false;
    for (int f = 1; f <= 12 * 60; ++f) {
        const double t = f / 60.0 + jitter(random);
        const auto due = static_cast<std::int64_t>(t * c.pace * kRate);
        if (due <= read)
            continue;
        if (c.restart && !restarted && t >= c.breakAtS) {
            clock.restart();
            restarted = true;
        }
        const double position = std::floor(lessonAt(t) * 30.0) / 30.0;
        const double stamp = clock.stamp(position, 0.0, static_cast<std::size_t>(due - read));
        // The lesson's time of the read's first frame, by the device's count from the latest anchor: away from a
        // break and the first second, within a ms or two of where it was heard.
        const double firstHeardS = static_cast<double>(read) / (c.pace * kRate);
        const bool settled = t > 1.0 && (c.breakAtS == 0 || t < c.breakAtS || t > c.breakAtS + c.pauseS + 1.0);
        if (settled && c.pace == 1.0)
            worst = std::max(worst, std::abs(stamp - lessonAt(firstHeardS)));
        read = due;
    }
    EXPECT_EQ(clock.anchors(), c.anchors);
    EXPECT_TRUE(clock.anchored());
    EXPECT_LT(worst, 0.002 + 2 * c.readJitterS);
}

INSTANTIATE_TEST_SUITE_P(Lessons, CaptureClockBreaks,
    ::testing::Values(Lesson{"plays", 1.0, 0, 0, 0, false, 0, 1},
        Lesson{"jitteredReads", 1.0, 0, 0, 0, false, 0.005, 1}, Lesson{"deviceSlow", 0.99, 0, 0, 0, false, 0.003, 1},
        Lesson{"deviceFast", 1.01, 0, 0, 0, false, 0.003, 1}, Lesson{"pauses", 1.0, 5.0, 2.0, 0, false, 0, 2},
        Lesson{"seeksOn", 1.0, 5.0, 0, 10.0, false, 0, 2}, Lesson{"seeksBack", 1.0, 5.0, 0, -3.0, false, 0, 2},
        Lesson{"losesFrames", 1.0, 5.0, 0, 0, true, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A device 1 % slow keeps its own count: twelve seconds on, its frames are 120 ms behind their arrival, not moved
// with it.
TEST(CaptureClock, ADeviceOffRealTimeKeepsItsOwnCount)
{
    CaptureClock clock(kRate);
    std::int64_t read = 0, first = 0;
    double stamp = 0;
    for (int f = 1; f <= 12 * 60; ++f) {
        const double t = f / 60.0;
        const auto due = static_cast<std::int64_t>(t * 0.99 * kRate);
        stamp = clock.stamp(std::floor((2.0 + t) * 30.0) / 30.0, 0.0, static_cast<std::size_t>(due - read));
        first = read;
        read = due;
    }
    EXPECT_EQ(clock.anchors(), 1);
    EXPECT_NEAR(stamp, 2.0 + static_cast<double>(first) / kRate, 0.01);
}

}  // namespace
