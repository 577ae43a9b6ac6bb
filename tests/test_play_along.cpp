// Playing along with a lesson: the core's PlayAlong judging passes on the
// lesson's clock (and forgetting them on a seek back), and the driver's
// `mic` command end to end: a lesson shown in tabuh-sim, a recording of its
// pattern played late in a noisy room fed as the microphone, the passes'
// summaries in `state` against the recording's truth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "assets/wav_file.h"
#include "audio/listen/play_along.h"
#include "driver_under_test.h"
#include "temp_dir.h"
#include "video/bar_layout.h"
#include "video/player_settings.h"

namespace {

using nlohmann::json;
constexpr double kRate = 48000.0;

std::vector<float> stroke(const std::string& name)
{
    return WavFile::toFloat(WavFile::readFile(std::string(TABUH_ASSET_DIR) + "/sounds/" + name + ".wav").samples);
}

// How a block's first frame is stamped with the lesson's time: exactly, or as a player's position read when the block
// arrives, which moves only when the player updates (every display frame of 60 a second) and may be read late.
struct Stamping {
    const char* name;
    double updateS;   // the position moves in steps this long (0: exact)
    double arrivalS;  // blocks arrive in bursts this long, each stamped with the position when the burst is read
};

void PrintTo(const Stamping& s, std::ostream* os) { *os << s.name; }

class PlayAlongStamps : public ::testing::TestWithParam<Stamping> {};

TEST_P(PlayAlongStamps, JudgesEachPassOnTheLessonsClockAndForgetsOnASeekBack)
{
    const Stamping how = GetParam();
    const int tak = *StrokeSet::find("Rebana_tak"), dung = *StrokeSet::find("Rebana_dung");
    // Two passes of four notes, 0.5 s apart, from lesson time 10 s; the learner plays 30 ms late, the third note of
    // the second pass with the wrong stroke and its last not at all.
    std::vector<LessonPasses::Pass> passes(2);
    for (int p = 0; p < 2; ++p) {
        passes[p].start = 10.0 + 2.0 * p;
        passes[p].end = passes[p].start + 2.0;
        for (int k = 0; k < 4; ++k)
            passes[p].notes.push_back({passes[p].start + 0.5 * k, k % 2 ? tak : dung});
    }
    // The microphone starts at lesson time 9.5 s.
    std::vector<float> mic(static_cast<std::size_t>(5.5 * kRate), 0.0f);
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 4; ++k) {
            if (p == 1 && k == 3)
                continue;
            const int s = p == 1 && k == 2 ? tak : (k % 2 ? tak : dung);
            const auto x = stroke(std::string(StrokeSet::name(s)));
            const auto at = static_cast<std::size_t>((passes[p].notes[k].time + 0.030 - 9.5) * kRate);
            for (std::size_t i = 0; i < x.size() && at + i < mic.size(); ++i)
                mic[at + i] += x[i];
        }
    auto position = [&](double s) { return how.updateS > 0 ? std::floor(s / how.updateS) * how.updateS : s; };
    PlayAlong along(passes, *StrokeSet::instrument("Rebana"), kRate, 0.0);
    for (std::size_t at = 0; at < mic.size(); at += 128) {
        const std::size_t n = std::min<std::size_t>(128, mic.size() - at);
        const double first = static_cast<double>(at) / kRate;
        // A burst is read at its end; each block in it is stamped with the position then less what came after it.
        const double read = how.arrivalS > 0 ? (std::floor(first / how.arrivalS) + 1) * how.arrivalS : first;
        const double stamp = how.arrivalS > 0 ? position(9.5 + read) - (read - first) : position(9.5 + first);
        along.hear(std::span<const float>(mic).subspan(at, n), stamp);
        along.update(position(9.5 + static_cast<double>(at + n) / kRate));
    }
    ASSERT_EQ(along.judged().size(), 2u);
    const auto& first = along.judged()[0].result.summary;
    EXPECT_EQ(first.notes, 4);
    EXPECT_EQ(first.onTime, 4);
    EXPECT_EQ(first.missed, 0);
    EXPECT_NEAR(first.meanOffset, 0.030, 0.004);
    for (const auto& m : along.judged()[0].result.marks)
        EXPECT_NEAR(m.offset, 0.030, 0.004);
    const auto& second = along.judged()[1].result;
    EXPECT_EQ(second.summary.missed, 1);
    EXPECT_TRUE(second.marks[3].missed);
    EXPECT_EQ(second.summary.wrongStroke, 1);
    EXPECT_FALSE(second.marks[2].rightStroke);
    EXPECT_EQ(second.marks[2].heardStroke, tak);

    // Back to 12.5 s, into the second pass: it is forgotten, and so is what was heard after 12.5 s.
    along.update(12.5);
    ASSERT_EQ(along.judged().size(), 1u);
    EXPECT_EQ(along.judged()[0].pass.start, 10.0);
    for (const auto& o : along.heard())
        EXPECT_LT(o.time, 12.5);
}

INSTANTIATE_TEST_SUITE_P(Stamps, PlayAlongStamps,
    ::testing::Values(Stamping{"exact", 0.0, 0.0}, Stamping{"displayFrames", 1.0 / 60.0, 0.0},
        Stamping{"videoFramesInBursts", 1.0 / 30.0, 0.020}),
    [](const auto& info) { return std::string(info.param.name); });

struct Run {
    std::vector<json> answers;
};

Run drive(const std::string& script, const TempDir& dir)
{
    const auto in = dir.path / "script.txt";
    std::ofstream(in) << script;
    const std::string cmd = driverUnderTest() + " < " + in.string() + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    Run run;
    if (!p)
        return run;
    char buf[1 << 17];
    while (fgets(buf, sizeof buf, p))
        run.answers.push_back(json::parse(buf));
    pclose(p);
    return run;
}

TEST(PlayAlongDriver, ALessonFedItsPatternPlayedLateReportsHowLate)
{
    TempDir dir("play-along");
    for (const char* lesson : {"Rebana", "Jidor", "Tamborin"}) {
        SCOPED_TRACE(lesson);
        const std::string wav = (dir.path / (std::string(lesson) + ".wav")).string();
        const std::string make = std::string(TABUH_BINARY_DIR) + "/tabuh-listen-corpus --lesson " + TABUH_ASSET_DIR +
                                 "/videos/" + lesson + ".notes " + TABUH_ASSET_DIR + "/sounds " + wav + " 20";
        ASSERT_EQ(std::system(make.c_str()), 0);
        // The truth: each note's true offset.
        std::vector<std::pair<double, double>> truth;
        std::ifstream t(wav + ".truth");
        for (double at, off; t >> at >> off;)
            truth.push_back({at, off});

        const auto run = drive(std::string("frames 153\ntap videos\ntap next\ntap ") + lesson + "\nstate\nmic " + wav +
                                   "\nadvance 60000\nstate\nquit\n",
            dir);
        ASSERT_EQ(run.answers.size(), 9u);
        EXPECT_TRUE(run.answers[4]["playAlong"].is_null());
        EXPECT_EQ(run.answers[4]["video"]["positionS"], 0.0);  // the file's start is the lesson's
        ASSERT_EQ(run.answers[5]["ok"], true) << run.answers[5];
        const json& along = run.answers[7]["playAlong"];
        ASSERT_TRUE(along.is_object());
        EXPECT_EQ(along["lesson"], lesson);
        ASSERT_GE(along["passes"].size(), 2u);
        // Each pass: its mean offset within 5 ms of what the learner truly played (five notes of 15 ms jitter
        // stray from 20 ms by 7 ms), its on-time count within one note; over the lesson, late by 15-25 ms.
        double sum = 0;
        int count = 0;
        for (const auto& pass : along["passes"]) {
            int onTime = 0, notes = 0;
            double trueSum = 0;
            for (const auto& [at, off] : truth)
                if (at >= pass["startS"].get<double>() && at < pass["endS"].get<double>()) {
                    ++notes;
                    onTime += std::abs(off) <= 40.0;
                    trueSum += off;
                }
            ASSERT_EQ(pass["notes"], notes);
            // At tempo the tamborin's Ser rolls (0.6 s each) overlap the next stroke 0.5 s on. A Ser struck
            // under the roll before it starts with shakes 10 dB under that roll's: it is heard by its shakes
            // that go on where the roll before dies, and dated back to its first. Known limit: a soft Cik
            // struck on the roll's last shake (this take's strokes vary over 24 dB) leaves nothing after it
            // that a roll's tail does not; it is missed, one note in those passes.
            const bool rolling = std::string(lesson) == "Tamborin" && !pass["slow"].get<bool>();
            EXPECT_NEAR(pass["meanOffsetMs"].get<double>(), trueSum / notes, 5.0) << pass.dump();
            EXPECT_LE(std::abs(pass["onTime"].get<int>() - onTime), 1) << pass.dump();
            EXPECT_LE(pass["missed"].get<int>(), rolling ? 1 : 0) << pass.dump();
            sum += pass["meanOffsetMs"].get<double>() * notes;
            count += notes;
        }
        EXPECT_GE(sum / count, 15.0);
        EXPECT_LE(sum / count, 25.0);
    }
}

// The lesson's recording: its pattern played lateMs late on average (15 ms jitter) in a room at 20 dB SNR.
std::string recording(const TempDir& dir, const std::string& lesson, int lateMs)
{
    const std::string wav = (dir.path / (lesson + ".wav")).string();
    const std::string make = std::string(TABUH_BINARY_DIR) + "/tabuh-listen-corpus --lesson " + TABUH_ASSET_DIR +
                             "/videos/" + lesson + ".notes " + TABUH_ASSET_DIR + "/sounds " + wav + " " +
                             std::to_string(lateMs) + " >/dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0);
    return wav;
}

// The driver's tap on the Rebana lesson's play-along button.
std::string tapPlayAlong()
{
    const Rect r = BarLayout::of(playerSettingsFor("RebanaVideo")->stage).playAlong.touch;
    return "tapat " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) + "\n";
}

const std::string kToRebana = "frames 153\ntap videos\ntap next\ntap Rebana\n";

// A tap on the control goes the app's way: the driver's microphone opens and hears silence (too quiet) until a
// file is fed; back at the lesson's start `mic` then starts the lesson's play along afresh, and the summaries are the
// recording's.
TEST(PlayAlongDriver, ATapOnTheControlListensAndMicFeedsWhatItHears)
{
    TempDir dir("play-along-tap");
    const std::string wav = recording(dir, "Rebana", 20);
    const auto run = drive(kToRebana + tapPlayAlong() + "advance 3000\nstate\nkey Home\nmic " + wav +
                               "\nadvance 60000\nstate\n" + tapPlayAlong() + "state\nquit\n",
        dir);
    ASSERT_EQ(run.answers.size(), 14u);
    const json& silent = run.answers[6]["playAlong"];
    ASSERT_TRUE(silent.is_object()) << run.answers[6];
    EXPECT_EQ(silent["state"], "on");
    EXPECT_EQ(silent["hint"], "tooQuiet") << "silence until a file is fed";
    EXPECT_EQ(silent["heard"], 0);
    const json& along = run.answers[10]["playAlong"];
    ASSERT_EQ(along["passes"].size(), 4u) << along.dump();
    double sum = 0;
    int count = 0;
    for (const auto& pass : along["passes"]) {
        EXPECT_EQ(pass["missed"], 0) << pass.dump();
        EXPECT_EQ(pass["hint"], "none");
        sum += pass["meanOffsetMs"].get<double>() * pass["notes"].get<int>();
        count += pass["notes"].get<int>();
    }
    EXPECT_GE(sum / count, 15.0);
    EXPECT_LE(sum / count, 25.0);
    EXPECT_TRUE(run.answers[12]["playAlong"].is_null()) << "a second tap turns it off";
}

// What the driver's microphone does when opened: missing, refusing, or asking and then answered.
struct DeviceCase {
    const char* name;
    const char* commands;  // before the tap, then after it
    const char* answer;    // after a second's frames
    const char* stateAfter;
    const char* said;  // the unavailable text, or nullptr
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class PlayAlongDevices : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(PlayAlongDevices, TheControlSaysWhatBecameOfTheMicrophoneAndTheLessonPlaysOn)
{
    const DeviceCase c = GetParam();
    TempDir dir("play-along-device");
    const auto run = drive(kToRebana + "micdevice " + c.commands + "\n" + tapPlayAlong() + "state\n" +
                               (c.answer ? std::string("micdevice ") + c.answer + "\n" : std::string("state\n")) +
                               "advance 2000\nstate\nquit\n",
        dir);
    ASSERT_EQ(run.answers.size(), 11u);
    for (const auto& a : run.answers)
        EXPECT_EQ(a["ok"], true) << a;
    const json& first = run.answers[6]["playAlong"];
    const json& last = run.answers[9];
    if (c.answer) {
        EXPECT_EQ(first["state"], "waiting");
    }
    EXPECT_EQ(last["playAlong"]["state"], c.stateAfter) << last["playAlong"];
    if (c.said) {
        EXPECT_EQ(last["playAlong"]["unavailable"], c.said);
    } else {
        EXPECT_TRUE(last["playAlong"]["unavailable"].is_null());
    }
    EXPECT_EQ(last["video"]["playing"], true);
    EXPECT_NEAR(last["video"]["positionS"].get<double>(), 2.0, 0.1) << "the lesson plays on";
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayAlongDevices,
    ::testing::Values(DeviceCase{"missing", "missing", nullptr, "unavailable", "No microphone"},
        DeviceCase{"refuses", "refuses", nullptr, "unavailable", "Microphone not allowed"},
        DeviceCase{"asksAndIsAllowed", "asks", "allow", "on", nullptr},
        DeviceCase{"asksAndIsRefused", "asks", "refuse", "unavailable", "Microphone not allowed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Input the listener cannot judge fairly (too quiet, clipped, under a steady noise or a hum as loud as the strokes or
// nearly): the hint, for the input and for each pass heard under it, rather than marks that mean little; the
// recording as it is, or under a little more noise, gets none.
struct HintCase {
    const char* name;
    float gain;  // on the recording
    enum class Added { Nothing, White, Pink, Hum } added = Added::Nothing;
    double snrDb = 0;  // the recording's power over the added sound's, over the whole take
    const char* hint = "none";
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

// A steady sound as long as the take: white or pink noise (seeded), or a mains hum with its first harmonics.
std::vector<double> steadySound(HintCase::Added kind, std::size_t frames)
{
    std::vector<double> out(frames);
    std::mt19937 random(11);
    std::normal_distribution<double> white(0.0, 1.0);
    double b0 = 0, b1 = 0, b2 = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double w = white(random), t = static_cast<double>(i) / kRate;
        switch (kind) {
        case HintCase::Added::White:
            out[i] = w;
            break;
        case HintCase::Added::Pink:  // three poles, near enough -3 dB an octave over the drums' band
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            out[i] = b0 + b1 + b2 + w * 0.1848;
            break;
        case HintCase::Added::Hum:
            out[i] =
                std::sin(2 * M_PI * 50 * t) + 0.5 * std::sin(2 * M_PI * 100 * t) + 0.3 * std::sin(2 * M_PI * 150 * t);
            break;
        case HintCase::Added::Nothing:
            break;
        }
    }
    return out;
}

class PlayAlongHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(PlayAlongHints, InputThatCannotBeJudgedFairlyGetsItsHint)
{
    const HintCase c = GetParam();
    TempDir dir("play-along-hint");
    WavData wav = WavFile::readFile(recording(dir, "Rebana", 20));
    std::vector<double> take(wav.samples.begin(), wav.samples.end());
    if (c.added != HintCase::Added::Nothing) {
        const auto added = steadySound(c.added, take.size());
        double takePower = 0, addedPower = 0;
        for (std::size_t i = 0; i < take.size(); ++i) {
            takePower += take[i] * take[i];
            addedPower += added[i] * added[i];
        }
        const double scale = std::sqrt(takePower / addedPower / std::pow(10.0, c.snrDb / 10.0));
        for (std::size_t i = 0; i < take.size(); ++i)
            take[i] += scale * added[i];
    }
    for (std::size_t i = 0; i < take.size(); ++i)
        wav.samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(take[i] * c.gain), -32768L, 32767L));
    const std::string path = (dir.path / "hinted.wav").string();
    WavFile::writeFile(path, wav);
    const auto run = drive(kToRebana + "mic " + path + "\nadvance 46000\nstate\nquit\n", dir);
    ASSERT_EQ(run.answers.size(), 8u);
    const json& along = run.answers[6]["playAlong"];
    EXPECT_EQ(along["hint"], c.hint) << along["hint"];
    ASSERT_GE(along["passes"].size(), 2u);
    for (const auto& pass : along["passes"])
        EXPECT_EQ(pass["hint"], c.hint) << "the pass was heard under the hint, its marks mean little";
}

using Added = HintCase::Added;
INSTANTIATE_TEST_SUITE_P(Inputs, PlayAlongHints,
    ::testing::Values(HintCase{"asRecorded", 1.0f}, HintCase{"tooQuiet", 0.001f, Added::Nothing, 0, "tooQuiet"},
        HintCase{"clipped", 40.0f, Added::Nothing, 0, "clipped"}, HintCase{"white0dB", 1.0f, Added::White, 0, "noisy"},
        HintCase{"white5dB", 1.0f, Added::White, 5, "noisy"}, HintCase{"pink0dB", 1.0f, Added::Pink, 0, "noisy"},
        HintCase{"pink5dB", 1.0f, Added::Pink, 5, "noisy"}, HintCase{"loudHum", 1.0f, Added::Hum, 0, "noisy"},
        HintCase{"pink15dB", 1.0f, Added::Pink, 15, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayAlongDriver, MicRefusesWhatItCannotHearAndChangesNothing)
{
    TempDir dir("play-along-bad");
    const auto run = drive(
        "frames 153\nmic /nonexistent/take.wav\ntap videos\ntap next\ntap Rebana\nmic /nonexistent/take.wav\nmic\n"
        "state\n",
        dir);
    ASSERT_EQ(run.answers.size(), 8u);
    EXPECT_EQ(run.answers[1]["ok"], false);  // no lesson shown
    EXPECT_NE(run.answers[1]["error"].get<std::string>().find("no lesson"), std::string::npos);
    EXPECT_EQ(run.answers[5]["ok"], false);  // no such file: named
    EXPECT_NE(run.answers[5]["error"].get<std::string>().find("/nonexistent/take.wav"), std::string::npos);
    EXPECT_EQ(run.answers[6]["ok"], false);
    EXPECT_TRUE(run.answers[7]["playAlong"].is_null());
}

}  // namespace
