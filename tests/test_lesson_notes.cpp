// The notes files the lesson tool writes beside each video: the same text
// as the plan the video is rendered from, and read back by the listener's
// reader, one pass per pattern pass with the pattern's notes on its steps.
// The reader's refusals of malformed files.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "audio/listen/lesson_passes.h"
#include "audio/listen/lesson_reference.h"
#include "audio/listen/stroke_set.h"
#include "lesson_notes.h"
#include "lesson_plan.h"

namespace {

// Reads in binary, so the comparison with the plan's text is byte for byte, line ends included. A
// file that can't be opened gives an empty string, which then fails that comparison.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LessonNotes, EachVideoHasItsPlansPassesBesideIt)
{
    for (const Lesson& lesson : lessons()) {
        SCOPED_TRACE(lesson.name);
        const LessonPlan plan(lesson);
        const std::string text = fileText(std::string(TABUH_ASSET_DIR) + "/videos/" + lesson.name + ".notes");
        EXPECT_EQ(text, LessonNotes::text(plan));
        const auto passes = LessonPasses::parse(text);
        // A negative step is a rest and has no note, so each pass should hold as many notes as the
        // pattern has steps of zero or more.
        std::size_t played = 0;
        for (int step : lesson.pattern)
            played += step >= 0;
        // Runs on across sections without resetting, because the file lists its passes in one
        // sequence: with two passes in the first pattern section, the second section's first pass
        // is index 2.
        int expectedPasses = 0;
        for (const auto& section : plan.sections()) {
            if (section.part != LessonPlan::Part::Pattern)
                continue;
            for (int p = 0; p < section.passes; ++p, ++expectedPasses) {
                // Stops the test here if the file has too few passes, as the next line indexes by
                // this count.
                ASSERT_LT(static_cast<std::size_t>(expectedPasses), passes.size());
                const auto& pass = passes[static_cast<std::size_t>(expectedPasses)];
                EXPECT_EQ(pass.slow, section.slow);
                EXPECT_NEAR(pass.end - pass.start, section.stepS * section.steps, 1e-6);
                ASSERT_EQ(pass.notes.size(), played);
                // Two counters: k walks the pattern's steps and n the notes. A rest moves only k,
                // so for a pattern 0, -1, 1 the second note is expected two steps after the pass
                // starts, not one.
                std::size_t n = 0;
                for (std::size_t k = 0; k < lesson.pattern.size(); ++k) {
                    if (lesson.pattern[k] < 0)
                        continue;
                    const auto& note = pass.notes[n++];
                    EXPECT_NEAR(note.time, pass.start + static_cast<double>(k) * section.stepS, 1e-6);
                    EXPECT_EQ(StrokeSet::name(note.stroke),
                        lesson.strokes[static_cast<std::size_t>(lesson.pattern[k])].sound);
                }
            }
        }
        // The loop above looks only at passes the plan expects, so this catches extra ones in the
        // file.
        EXPECT_EQ(passes.size(), static_cast<std::size_t>(expectedPasses));
        // Without a pattern section the loop would check nothing and still pass.
        EXPECT_GT(expectedPasses, 0);
        // Every sound of the sound track, the strokes shown alone and the ticks too, as the app lays it again.
        const auto sounds = LessonReference::sounds(text);
        ASSERT_EQ(sounds.size(), plan.sounds().size());
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const auto& made = plan.sounds()[i];
            EXPECT_NEAR(sounds[i].time, made.timeS, 1e-6);
            EXPECT_NEAR(sounds[i].gain, made.gain, 1e-4);
            // A negative stroke marks a tick. Only ticks have their accent compared; the others
            // are compared by the name of their sound.
            EXPECT_EQ(sounds[i].stroke < 0, made.stroke < 0);
            if (made.stroke < 0)
                EXPECT_EQ(sounds[i].accent, made.accent);
            else
                EXPECT_EQ(StrokeSet::name(sounds[i].stroke),
                    lesson.strokes[static_cast<std::size_t>(made.stroke)].sound);
        }
    }
}

TEST(LessonPasses, RefusesMalformedFilesNamingTheLine)
{
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"pass 1 2 slow\nnote 1.5 Guitar\n", "line 2"},
        {"pass 1 2 slow\nsound 1.5 Guitar 1\n", "line 2"},
        {"pass 1 2 slow\nsound 1.5 tick\n", "line 2"},
        {"note 1 Cik\n", "line 1"},
        {"pass 1 2 slow\nnote 2.5 Cik\n", "line 2"},
        {"pass 1 2 fast\n", "line 1"},
        {"pass 2 1 slow\n", "line 1"},
        {"pass 1 3 slow\npass 2 4 tempo\n", "line 2"},
        {"# notes\npass 1 2 tempo\nnote 1.5 Cik\nnote 1.2 Cik\n", "line 4"},
        {"pass 1 2 slow extra\n", "line 1"},
        {"hello\n", "line 1"},
        // Numbers are whole words of a finite decimal number.
        {"pass 1x 2 slow\n", "line 1"},
        {"pass 1 2.0.1 slow\n", "line 1"},
        {"pass nan 2 slow\n", "line 1"},
        {"pass 1 inf tempo\n", "line 1"},
        {"pass 0x1 2 tempo\n", "line 1"},
        {"pass 1 1e999 tempo\n", "line 1"},
        {"pass 1 2 slow\nnote 1,5 Cik\n", "line 2"},
        {"pass 1 2 slow\nsound 1.5 Cik 1x\n", "line 2"},
        {"pass 1 2 slow\nsound - Cik 1\n", "line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Both readers share the try block, so a case passes when either one refuses it, and
            // the failure below is reached only if both accept the text.
            LessonPasses::parse(c.text);
            LessonReference::sounds(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(LessonPasses::parse("").empty());
    // The first note falls exactly on the pass's start, which counts as inside it.
    const auto one = LessonPasses::parse("# a comment\npass 1 3 tempo\nnote 1 Cik\nnote 2.5 Ser\n");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].notes.size(), 2u);
    EXPECT_EQ(StrokeSet::name(one[0].notes[1].stroke), "Ser");
    // Tabs, carriage returns and exponents read as the plain file does.
    const auto dos = LessonPasses::parse("pass\t1 3 tempo\r\nnote 1 Cik\r\nnote 25e-1\tSer \r\n");
    ASSERT_EQ(dos.size(), 1u);
    EXPECT_EQ(dos[0].end, 3.0);
    ASSERT_EQ(dos[0].notes.size(), 2u);
    // 25e-1 is 2.5, which a double holds exactly, so no tolerance is needed.
    EXPECT_EQ(dos[0].notes[1].time, 2.5);
    EXPECT_EQ(StrokeSet::name(dos[0].notes[1].stroke), "Ser");
    // Sound lines need no pass around them, and a gain may be negative. In the second line
    // "accent" stands where a stroke's name would, giving an accented tick.
    const auto gains = LessonReference::sounds("sound 0.125 Cik -6.5e-1\r\nsound 1 accent 1\n");
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].time, 0.125);
    EXPECT_EQ(gains[0].gain, -0.65);
    EXPECT_TRUE(gains[1].accent);
    // Notes without sound lines: the pattern's notes are what the reference lays.
    const auto laid = LessonReference::sounds("pass 1 3 tempo\nnote 1 Cik\nnote 2.5 Ser\n");
    ASSERT_EQ(laid.size(), 2u);
    EXPECT_EQ(StrokeSet::name(laid[1].stroke), "Ser");
}

}  // namespace
