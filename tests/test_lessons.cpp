// The lesson videos' plan, captions, chapters, picture and sound: what a
// learner reads and hears is checked from the lesson tool's own plan, its
// painter's frames, the shipped caption and chapter files, the pads' labels
// in the screens' artwork and the built videos' loudness.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/wav_file.h"
#include "draw/palette.h"
#include "game/level_tables.h"
#include "lesson_audio.h"
#include "lesson_painter.h"
#include "lesson_plan.h"

namespace {

const std::string kAssets = TABUH_ASSET_DIR;

// Works on its own copy of the string, so the caption or phrase passed in keeps its capitals for
// the failure message.
std::string lower(std::string s)
{
    // Changes each character in place by reference. The cast matters for text beyond ASCII: a
    // negative char handed to tolower is undefined behaviour.
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A file that can't be opened gives an empty string rather than an error, so it shows up as a
// failed comparison or a JSON parse error in the test that asked for it. Binary mode keeps line
// endings as they are on disk, which the byte-for-byte comparison with the plan's text needs.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The cues of a WebVTT file as the plan writes it: start, end, text.
std::vector<LessonPlan::Cue> parseVtt(const std::string& text)
{
    std::vector<LessonPlan::Cue> cues;
    std::istringstream in(text);
    std::string line;
    // "00:01:02.500" becomes 62.5. The digits after the point are read as a whole number of
    // milliseconds, so there must be three of them: ".5" would count as 5 ms. Fields that can't be
    // read stay 0.
    auto seconds = [](const std::string& s) {
        int h = 0, m = 0, sec = 0, ms = 0;
        std::sscanf(s.c_str(), "%d:%d:%d.%d", &h, &m, &sec, &ms);
        return h * 3600.0 + m * 60.0 + sec + ms / 1000.0;
    };
    while (std::getline(in, line)) {
        // The arrow marks a cue's timing line. Lines without one, such as the header and the blank
        // lines between cues, are passed over.
        const auto arrow = line.find(" --> ");
        if (arrow == std::string::npos)
            continue;
        // The 5 is the length of " --> ", so the second part starts right at the end time.
        LessonPlan::Cue c{seconds(line.substr(0, arrow)), seconds(line.substr(arrow + 5)), ""};
        // Takes just the line after the timing as the text. A second line of text would have no
        // arrow and be skipped by the loop.
        std::getline(in, c.text);
        cues.push_back(c);
    }
    return cues;
}

// Sections and sounds are separate lists in the plan, joined here by time alone: a sound belongs
// to the section whose span holds its start.
TEST(LessonPlan, EveryStrokeHasItsOwnSectionOfEightToTenSecondsWithFourHitsOrMore)
{
    for (const Lesson& lesson : lessons()) {
        const LessonPlan plan(lesson);
        int taught = 0;
        for (const auto& s : plan.sections()) {
            if (s.part != LessonPlan::Part::Stroke)
                continue;
            ++taught;
            EXPECT_GE(s.endS - s.startS, 8.0) << lesson.name;
            EXPECT_LE(s.endS - s.startS, 10.0) << lesson.name;
            int hits = 0;
            // The span is half open, so a hit exactly on the border counts for the next section
            // and not for both.
            for (const auto& snd : plan.sounds())
                if (snd.timeS >= s.startS && snd.timeS < s.endS) {
                    EXPECT_EQ(snd.stroke, s.stroke) << lesson.name << ": only the taught stroke sounds in its section";
                    ++hits;
                }
            EXPECT_GE(hits, 4) << lesson.name << " stroke " << s.stroke;
        }
        EXPECT_EQ(taught, int(lesson.strokes.size())) << lesson.name;
    }
}

// Walks the cues with the end of the last one in hand. Starting from 0 and finishing at the plan's
// duration, this proves that they follow one another without gaps over the whole lesson.
TEST(LessonPlan, CaptionsReadAtSeventeenCharactersASecondAtMostAndCoverTheLesson)
{
    for (const Lesson& lesson : lessons()) {
        const LessonPlan plan(lesson);
        double at = 0;
        for (const auto& c : plan.cues()) {
            ASSERT_FALSE(c.text.empty()) << lesson.name;
            EXPECT_NEAR(c.startS, at, 1e-9) << lesson.name << ": a gap or an overlap before \"" << c.text << "\"";
            // The length is in bytes, so a letter outside ASCII counts more than once and makes
            // the limit stricter. A caption of 34 bytes needs at least 2 seconds.
            EXPECT_LE(double(c.text.size()) / (c.endS - c.startS), 17.0) << lesson.name << ": \"" << c.text << "\"";
            at = c.endS;
        }
        EXPECT_NEAR(at, plan.durationS(), 1e-9) << lesson.name;
    }
}

TEST(LessonPlan, CaptionsAddToThePictureRatherThanRepeatIt)
{
    for (const Lesson& lesson : lessons()) {
        // What the panel and the drawing already say, in words of two or more.
        std::vector<std::string> shown = {lesson.holds, lesson.plays, lesson.holdHand, "count with me",
            "beats a minute", "play along"};
        // The search below matches parts of words too, so a single word in the list would bar
        // captions from using it anywhere, even inside a longer word.
        for (const auto& st : lesson.strokes)
            for (const std::string& s : {st.where, std::string(handName(st.hand)), std::string(ringName(st.ring))})
                if (s.find(' ') != std::string::npos)
                    shown.push_back(s);
        const LessonPlan plan(lesson);
        for (const auto& c : plan.cues()) {
            for (const auto& s : shown)
                EXPECT_EQ(lower(c.text).find(lower(s)), std::string::npos)
                    << lesson.name << ": \"" << c.text << "\" repeats \"" << s << "\"";
        }
    }
}

TEST(LessonPlan, ChaptersAreTheStrokesAndTheTwoPatternsInOrder)
{
    for (const Lesson& lesson : lessons()) {
        const LessonPlan plan(lesson);
        // For a lesson of three strokes the list is the hold at 0, the strokes at 1 to 3, then the
        // slow pattern at 4, the tempo at 5 and the learner's turn at 6. The index sums further
        // down rely on this order.
        std::vector<std::string> want = {"How to hold it"};
        for (int i = 0; i < int(lesson.strokes.size()); ++i)
            want.push_back(strokeTitle(lesson, i));
        want.insert(want.end(), {"Slow pattern", "At tempo", "Your turn"});
        const auto chapters = parseVtt(plan.chaptersVtt());
        // Stops the test on a mismatch, since the loops below index the chapters by position.
        ASSERT_EQ(chapters.size(), want.size()) << lesson.name;
        double at = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(chapters[i].text, want[i]) << lesson.name;
            // Times read back from the file are whole milliseconds while the plan's are doubles,
            // so the tolerance is a little over one millisecond.
            EXPECT_NEAR(chapters[i].startS, at, 0.0015) << lesson.name << ": " << want[i];
            at = chapters[i].endS;
        }
        EXPECT_NEAR(at, plan.durationS(), 0.0015) << lesson.name;
        // Each stroke's chapter is its section, so a loop of the chapter repeats that stroke.
        for (const auto& s : plan.sections()) {
            if (s.part == LessonPlan::Part::Stroke) {
                // Plus one steps over the opening chapter on holding the instrument.
                EXPECT_NEAR(chapters[std::size_t(s.stroke) + 1].startS, s.startS, 0.0015);
                EXPECT_NEAR(chapters[std::size_t(s.stroke) + 1].endS, s.endS, 0.0015);
            }
        }
        // A pattern's chapter starts at its count-in.
        for (const auto& s : plan.sections()) {
            if (s.part == LessonPlan::Part::CountIn) {
                // The slow count-in opens the chapter right after the last stroke's, the other one
                // the chapter after that: 4 and 5 with three strokes.
                EXPECT_NEAR(chapters[lesson.strokes.size() + (s.slow ? 1 : 2)].startS, s.startS, 0.0015);
            }
        }
    }
}

// The pattern a lesson plays is the one its instrument's levels ask for:
// read off the shipped lesson's chapters (each pattern starts four beats
// after its chapter) and the strokes that sound on its steps, both passes
// of both tempi are the eight-step cycle some level of the instrument
// opens with, stroke for lane, with a click on every beat.
TEST(LessonFiles, ThePatternPassesPlayALevelsCycleWithAClickOnEveryBeat)
{
    for (const Lesson& lesson : lessons()) {
        SCOPED_TRACE(lesson.name);
        // The cycles of the instrument's levels whose first eight notes come evenly.
        std::vector<std::vector<std::string>> cycles;
        for (const LevelDefinition& level : allLevels()) {
            std::string who(level.id.substr(level.id.rfind('_') + 1));
            while (!who.empty() && std::isdigit(static_cast<unsigned char>(who.back())))
                who.pop_back();
            if (who != lesson.name || level.chart.size() < 8)
                continue;
            std::vector<std::string> cycle;
            bool even = true;
            for (std::size_t i = 0; i < 8; ++i) {
                cycle.push_back(std::string(level.lanes[std::size_t(level.chart[i].lane)].hitSound));
                even = even && (i < 2 || level.chart[i].delayMs - level.chart[i - 1].delayMs ==
                                             level.chart[1].delayMs - level.chart[0].delayMs);
                EXPECT_EQ(coinOf(cycle.back()), level.lanes[std::size_t(level.chart[i].lane)].symbol)
                    << "the lesson's coin for " << cycle.back() << " is the game's";
            }
            if (even)
                cycles.push_back(cycle);
        }
        ASSERT_FALSE(cycles.empty());
        const LessonPlan plan(lesson);
        const auto chapters = parseVtt(fileText(kAssets + "/videos/" + lesson.name + ".chapters.vtt"));
        int passesSlow = 0;
        for (const auto& c : chapters) {
            if (c.text != "Slow pattern" && c.text != "At tempo")
                continue;
            const double step = c.text == "Slow pattern" ? LessonPlan::kSlowStepS : LessonPlan::kFastStepS;
            const double start = c.startS + 4 * step;
            const int passes = int(std::lround((c.endS - start) / step)) / 8;
            EXPECT_GE(passes, 2) << c.text;
            if (c.text == "Slow pattern")
                passesSlow = passes;
            for (int p = 0; p < passes; ++p) {
                std::vector<std::string> heard;
                for (int k = 0; k < 8; ++k) {
                    const double at = start + (p * 8 + k) * step;
                    std::string stroke = "rest";
                    bool click = false;
                    for (const auto& s : plan.sounds()) {
                        if (std::abs(s.timeS - at) > 0.002)
                            continue;
                        if (s.stroke < 0)
                            click = true;
                        else
                            stroke = lesson.strokes[std::size_t(s.stroke)].sound;
                    }
                    EXPECT_TRUE(click) << c.text << " pass " << p + 1 << " beat " << k + 1 << ": no click";
                    heard.push_back(stroke);
                }
                bool found = false;
                for (const auto& cycle : cycles)
                    for (int r = 0; r < 8 && !found; ++r)
                        found = std::equal(cycle.begin() + r, cycle.end(), heard.begin()) &&
                                std::equal(cycle.begin(), cycle.begin() + r, heard.begin() + (8 - r));
                EXPECT_TRUE(found) << c.text << " pass " << p + 1 << " is no level's cycle";
            }
        }
        EXPECT_GE(passesSlow, 2);
    }
}

// The lesson's sound track as the shipped video carries it: mono, 48 kHz.
std::vector<float> shippedAudio(const std::string& video)
{
    const std::string cmd = "'" + std::string(TABUH_FFMPEG) + "' -nostats -hide_banner -loglevel error -i '" + video +
                            "' -vn -ac 1 -ar 48000 -f f32le -";
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<float> out;
    float buf[4096];
    for (std::size_t n; p && (n = std::fread(buf, sizeof(float), 4096, p)) > 0;)
        out.insert(out.end(), buf, buf + n);
    if (p)
        pclose(p);
    return out;
}

// Which of the lesson's strokes sounds from a frame of the track on: the
// one whose first 80 ms the track's next 80 ms are most alike (normalised
// correlation, a few ms either way for the encoder), and how alike.
std::pair<int, double> strokeHeard(const std::vector<float>& track, std::size_t at, const std::vector<WavData>& strokes)
{
    constexpr std::size_t kLen = 3840, kSlack = 240;
    int best = -1;
    double bestR = -1;
    for (int s = 0; s < int(strokes.size()); ++s) {
        const WavData& w = strokes[std::size_t(s)];
        for (std::size_t lag = 0; lag <= 2 * kSlack; lag += 8) {
            const std::size_t from = at + lag - kSlack;
            if (from + kLen > track.size())
                continue;
            double xy = 0, xx = 0, yy = 0;
            for (std::size_t i = 0; i < kLen && i < w.frames(); ++i) {
                const double x = track[from + i], y = w.samples[i * std::size_t(w.channels)] / 32768.0;
                xy += x * y;
                xx += x * x;
                yy += y * y;
            }
            const double r = xy / std::sqrt(std::max(xx * yy, 1e-20));
            if (r > bestR) {
                bestR = r;
                best = s;
            }
        }
    }
    return {best, bestR};
}

// What the learner hears in the shipped lesson's pattern chapters, step by
// step, is a level's cycle: each beat's stroke is found in the video's own
// sound by its likeness to the lesson's stroke sounds (the jingles, noise
// through the encoder, are the least alike: 0.43 at worst).
TEST(LessonFiles, ThePatternHeardInEachShippedLessonIsALevelsCycle)
{
    for (const Lesson& lesson : lessons()) {
        SCOPED_TRACE(lesson.name);
        const std::vector<float> track = shippedAudio(kAssets + "/videos/" + lesson.name + ".mp4");
        ASSERT_GT(track.size(), 48000u * 20);
        std::vector<WavData> strokes;
        for (const auto& st : lesson.strokes)
            strokes.push_back(WavFile::readFile(kAssets + "/sounds/" + st.sound + ".wav"));
        std::set<std::vector<int>> cycles;  // the instrument's levels' cycles, as the lesson's stroke indices
        for (const LevelDefinition& level : allLevels()) {
            std::string who(level.id.substr(level.id.rfind('_') + 1));
            while (!who.empty() && std::isdigit(static_cast<unsigned char>(who.back())))
                who.pop_back();
            if (who != lesson.name)
                continue;
            std::vector<int> cycle;
            for (std::size_t i = 0; i < 8; ++i)
                for (int s = 0; s < int(lesson.strokes.size()); ++s)
                    if (lesson.strokes[std::size_t(s)].sound == level.lanes[std::size_t(level.chart[i].lane)].hitSound)
                        cycle.push_back(s);
            for (int r = 0; r < 8 && cycle.size() == 8; ++r) {
                cycles.insert(cycle);
                std::rotate(cycle.begin(), cycle.begin() + 1, cycle.end());
            }
        }
        const auto chapters = parseVtt(fileText(kAssets + "/videos/" + lesson.name + ".chapters.vtt"));
        for (const auto& c : chapters) {
            if (c.text != "Slow pattern" && c.text != "At tempo")
                continue;
            const double step = c.text == "Slow pattern" ? LessonPlan::kSlowStepS : LessonPlan::kFastStepS;
            const double start = c.startS + 4 * step;
            for (int p = 0; p < 2; ++p) {
                std::vector<int> heard;
                for (int k = 0; k < 8; ++k) {
                    const auto [stroke, likeness] =
                        strokeHeard(track, std::size_t(std::lround((start + (p * 8 + k) * step) * 48000)), strokes);
                    EXPECT_GT(likeness, 0.35) << c.text << " pass " << p + 1 << " beat " << k + 1;
                    heard.push_back(stroke);
                }
                EXPECT_TRUE(cycles.count(heard)) << c.text << " pass " << p + 1 << " is no level's cycle";
            }
        }
    }
}

// Compares whole files, so any change to a plan's wording or timing fails here until the files in
// the assets are written anew.
TEST(LessonFiles, TheShippedCaptionsAndChaptersAreThePlans)
{
    for (const Lesson& lesson : lessons()) {
        const LessonPlan plan(lesson);
        const std::string base = kAssets + "/videos/" + lesson.name;
        EXPECT_EQ(fileText(base + ".vtt"), plan.webVtt()) << lesson.name;
        EXPECT_EQ(fileText(base + ".chapters.vtt"), plan.chaptersVtt()) << lesson.name;
    }
}

TEST(LessonTable, StrokeNamesAndPagesAreTheOnesOnThePads)
{
    const auto screens = nlohmann::json::parse(fileText(kAssets + "/artwork/screens.json"))["screens"];
    for (const Lesson& lesson : lessons()) {
        std::set<char> pages;
        for (const auto& [name, screen] : screens.items()) {
            const std::string pads = lesson.name + "Pads";
            // Accepts the lesson's name, "Pads" and exactly one more character, which is the
            // page's letter. The rfind from position 0 tests for a prefix only.
            if (name.rfind(pads, 0) != 0 || name.size() != pads.size() + 1)
                continue;
            pages.insert(name.back());
            for (const auto& st : lesson.strokes) {
                // Must stop the test when the pad is absent: the JSON is const, and indexing a
                // const object by a missing key is undefined.
                ASSERT_TRUE(screen["buttons"].contains(st.sound)) << name << " has no pad " << st.sound;
                EXPECT_EQ(screen["buttons"][st.sound]["label"].get<std::string>(), st.name + "\n" + st.where) << name;
            }
        }
        ASSERT_FALSE(pages.empty()) << lesson.name;
        // Builds the list as prose: one page gives "A", two give "A and B", three give "A, B and
        // C". The set keeps the letters sorted whatever their order in the file.
        std::string listed;
        for (auto it = pages.begin(); it != pages.end(); ++it) {
            if (it != pages.begin())
                listed += std::next(it) == pages.end() ? " and " : ", ";
            listed += *it;
        }
        EXPECT_EQ(lesson.pages, listed) << lesson.name;
    }
}

TEST(LessonPainter, TheBottomQuarterIsLeftToTheCaptions)
{
    const Rgba band = palette::kCaptionBand, ground = palette::kInk;
    for (const Lesson& lesson : lessons()) {
        const LessonPlan plan(lesson);
        LessonPainter painter(plan, kAssets);
        // Every section's start and middle, and every hit, where the hands reach lowest.
        std::vector<double> times;
        for (const auto& s : plan.sections())
            times.insert(times.end(), {s.startS, (s.startS + s.endS) / 2});
        for (const auto& snd : plan.sounds())
            times.push_back(snd.timeS + 0.02);
        for (double t : times) {
            const std::uint8_t* px = painter.paint(t);
            int strays = 0;
            // Begins 6 rows above the band and runs to the last row of the frame.
            for (int y = LessonPainter::kBandTop - 6; y < LessonPainter::kHeight; ++y) {
                // Above the band a strip of plain ground: nothing runs on into the band.
                const Rgba want = y < LessonPainter::kBandTop ? ground : band;
                for (int x = 0; x < LessonPainter::kWidth; ++x) {
                    // Four bytes a pixel in the order blue, green, red; the fourth is not
                    // compared.
                    const std::uint8_t* p = px + (std::size_t(y) * LessonPainter::kWidth + std::size_t(x)) * 4;
                    // Adds 1 for a pixel that differs in any channel, so a bad frame gives one
                    // failure with a count instead of one for each pixel.
                    strays += p[2] != want.r || p[1] != want.g || p[0] != want.b;
                }
            }
            EXPECT_EQ(strays, 0) << lesson.name << " at " << t << " s";
        }
    }
}

TEST(LessonPainter, EveryKindOfStrokeHasAHandShapeOfItsOwn)
{
    // Any lesson would do: the painter needs a plan to be built, but the shapes are asked for by
    // hand and not by time.
    const Lesson& lesson = lessons().front();
    const LessonPlan plan(lesson);
    LessonPainter painter(plan, kAssets);
    const std::vector<std::pair<Hand, const char*>> hands = {{Hand::Palm, "palm"}, {Hand::Fingers, "fingers"},
        {Hand::Fingertips, "fingertips"}, {Hand::OneFinger, "one finger"}, {Hand::Mallet, "mallet"}};
    // Which pixels each shape covers.
    std::vector<std::vector<bool>> covered;
    for (const auto& [hand, name] : hands) {
        const std::uint8_t* px = painter.paintHand(hand);
        std::vector<bool> mask(std::size_t(LessonPainter::kWidth) * LessonPainter::kHeight);
        std::size_t n = 0;
        // The assignment runs first, then its result is added, so one pass both fills the mask and
        // counts the covered pixels.
        for (std::size_t i = 0; i < mask.size(); ++i)
            n += mask[i] =
                px[4 * i + 2] != palette::kInk.r || px[4 * i + 1] != palette::kInk.g || px[4 * i] != palette::kInk.b;
        EXPECT_GT(n, 400u) << name << " is drawn";
        covered.push_back(mask);
    }
    // Starting b after a compares each pair once: ten pairs for five hands.
    for (std::size_t a = 0; a < hands.size(); ++a)
        for (std::size_t b = a + 1; b < hands.size(); ++b) {
            std::size_t both = 0, either = 0;
            for (std::size_t i = 0; i < covered[a].size(); ++i) {
                both += covered[a][i] && covered[b][i];
                either += covered[a][i] || covered[b][i];
            }
            // The overlap is the shared pixels over those covered by either shape. Two shapes of
            // 1000 pixels sharing 800 give 800 / 1200 = 0.67 and pass; sharing 900 they give 900 /
            // 1100 = 0.82 and fail.
            EXPECT_LT(double(both) / double(either), 0.75) << hands[a].second << " and " << hands[b].second;
        }
}

TEST(LessonPainter, AnOpenStrokesHandLiftsOffAtOnceADampedOneStaysOnTheSkinFirst)
{
    struct Case {
        Ring ring;
        // Seconds since the last hit, seconds until the next one, and the height expected: 0 on
        // the skin, 1 fully lifted.
        double since, until, lift;
    };
    const Case cases[] = {
        {Ring::Open, 0.0, 1.8, 0.0},           // on the skin at the hit
        {Ring::Open, 0.125, 1.7, 0.5},         // half way off already
        {Ring::Open, 0.3, 1.5, 1.0},           // gone
        {Ring::Damped, 0.3, 1.5, 0.0},         // still pressing
        {Ring::Damped, 0.55, 1.25, 0.0},       // leaving now
        {Ring::Damped, 0.8, 1.0, 1.0},         // gone
        {Ring::Open, 1.0, 0.15, 0.5},          // coming down for the next hit
        {Ring::Damped, 9.0, 0.0, 0.0},         // landing
        {Ring::FreeHandDamps, 0.3, 1.5, 1.0},  // the free hand damps: the mallet lifts at once
    };
    // The rows at 0.3 s show the rings apart: an open stroke and one damped by the free hand are
    // fully up, a damped one is still down. The rows with little time left show the next hit
    // bringing the hand down however long ago the last one was.
    for (const auto& c : cases)
        EXPECT_NEAR(LessonPainter::liftAt(c.ring, c.since, c.until), c.lift, 1e-9)
            << ringName(c.ring) << " " << c.since << " s after, " << c.until << " s before";
}

// A sine of some length on one or both channels, interleaved stereo.
std::vector<float> sine(double amplitude, double hz, double phase, bool both, double seconds = 5)
{
    // Two floats for each frame at 48 kHz: 5 seconds make 240000 frames and 480000 values.
    std::vector<float> out(std::size_t(seconds * 48000) * 2);
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        const float v = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 48000.0 + phase));
        out[2 * i] = v;
        out[2 * i + 1] = both ? v : 0.0f;
    }
    return out;
}

// Loudness adds the energy of the channels. A full-scale sine on one channel reads -3.01, so at
// -20 dBFS one channel would read about -23, and the second brings it back up by 3 to -20. True
// peak takes no such sum.
TEST(LessonAudio, LoudnessAndTruePeakOfKnownSignals)
{
    struct Case {
        const char* what;
        std::vector<float> signal;
        double lufs;  // NAN: not this case's point
        double truePeakDb;
    };
    const std::vector<Case> cases = {
        {"997 Hz at full scale, one channel", sine(1.0, 997, 0, false), -3.01, 0.0},
        {"997 Hz at -20 dBFS, both channels", sine(0.1, 997, 0, true), -20.0, -20.0},
        // Sampled at 45 degrees every quarter turn: samples reach -3 dB, the wave itself 0 dB.
        {"a quarter of the rate between its samples' peaks", sine(1.0, 12000, std::numbers::pi / 4, false), NAN, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(LessonAudio::truePeakDb(c.signal), c.truePeakDb, 0.3) << c.what;
        // NAN compares unequal to everything, itself included, so isnan is the only way to spot
        // the mark.
        if (!std::isnan(c.lufs)) {
            EXPECT_NEAR(LessonAudio::loudnessLufs(c.signal), c.lufs, 0.1) << c.what;
        }
    }
    // Silence gates out entirely, and half a signal's length of silence does not lower its loudness.
    EXPECT_LE(LessonAudio::loudnessLufs(std::vector<float>(96000 * 2, 0.0f)), -70.0);
    // Four seconds of tone, then four of silence. A plain average would halve the energy and read
    // about -23; gating drops the silent blocks. Blocks that straddle the edge hold part of both,
    // hence the wider tolerance.
    std::vector<float> gapped = sine(0.1, 997, 0, true, 4);
    gapped.resize(gapped.size() * 2, 0.0f);
    EXPECT_NEAR(LessonAudio::loudnessLufs(gapped), -20.0, 0.2);
}

// Integrated loudness and true peak of a built video, as ffmpeg's EBU R128 meter reads them.
std::pair<double, double> measured(const std::string& video)
{
    // ffmpeg writes its log to the error stream, and popen reads only standard output, so the two
    // are joined. The picture is skipped and the decoded sound thrown away; only the meter's
    // report is wanted.
    const std::string cmd = "'" + std::string(TABUH_FFMPEG) + "' -nostats -hide_banner -i '" + video +
                            "' -vn -af ebur128=peak=true -f null - 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    // A pipe that failed to open skips the loop and leaves the text empty, which ends as NAN
    // below. Lines longer than the buffer are put together again by the appending.
    while (p && std::fgets(buf, sizeof buf, p))
        out += buf;
    if (p)
        pclose(p);
    // The meter also logs running values as it goes, so the search for the figures starts from the
    // last summary.
    const auto summary = out.rfind("Summary:");
    double lufs = 0, peak = 0;
    if (summary == std::string::npos)
        return {NAN, NAN};
    // The search heeds case, so the heading "True peak:" is not taken for the "Peak:" line with
    // the value.
    const auto i = out.find("I:", summary), tp = out.find("Peak:", summary);
    if (i == std::string::npos || tp == std::string::npos)
        return {NAN, NAN};
    // Skips the label's 2 characters, as the next line skips 5; strtod passes over the blanks and
    // stops at the unit.
    lufs = std::strtod(out.c_str() + i + 2, nullptr);
    peak = std::strtod(out.c_str() + tp + 5, nullptr);
    return {lufs, peak};
}

TEST(LessonFiles, EveryLessonIsAtMinusEighteenLufsWithItsTruePeakUnderMinusOne)
{
    for (const Lesson& lesson : lessons()) {
        const auto [lufs, peak] = measured(kAssets + "/videos/" + lesson.name + ".mp4");
        // A video that couldn't be measured comes back as NAN, which fails both checks, so a
        // missing file or tool can't pass unnoticed.
        EXPECT_NEAR(lufs, -18.0, 1.0) << lesson.name;
        EXPECT_LE(peak, -1.0) << lesson.name;
    }
}

}  // namespace
