/*
 * Lays one lesson out on a single running clock and turns its cues into WebVTT text. The
 * constructor appends section after section, moving t on by each one's length, and takes the
 * captions, sounds and chapters from that same clock, so the order of its steps is the order of
 * the lesson. Once it returns, the lists stay as they are and the other methods just read them.
 * With two strokes and an eight-step pattern the whole comes to 59 s.
 */
#include "lesson_plan.h"

#include <cstdio>

namespace {

constexpr int kCountBeats = 4;

std::string vttTime(double s)
{
    // Rounding to whole milliseconds comes before the split, so a carry reaches the larger fields:
    // 59.9996 s becomes 60000 ms and prints as 00:01:00.000.
    const long ms = long(s * 1000.0 + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld.%03ld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return buf;
}

std::string vtt(const std::vector<LessonPlan::Cue>& cues)
{
    std::string out = "WEBVTT\n\n";
    int n = 1;
    for (const auto& c : cues)
        out += std::to_string(n++) + "\n" + vttTime(c.startS) + " --> " + vttTime(c.endS) + "\n" + c.text + "\n\n";
    return out;
}

std::string closingCaption(const Lesson& lesson)
{
    // "A and C" and "A, B and C" give the plural, "B" the singular.
    const bool several = lesson.pages.find(" and ") != std::string::npos;
    return std::string("Find its pads on ensemble ") + (several ? "pages " : "page ") + lesson.pages + ".";
}

}  // namespace

// Keeps a reference to the lesson, which must therefore outlive the plan.
LessonPlan::LessonPlan(const Lesson& lesson) : lesson_(lesson)
{
    double t = 0;
    // A section's captions share its time in proportion to their length, so
    // every cue reads at the same pace.
    auto add = [&](Section s, const std::vector<std::string>& captions) {
        s.startS = t;
        t = s.endS = t + (s.part == Part::Intro       ? kIntroS
                             : s.part == Part::Stroke ? kStrokeS
                             : s.part == Part::Close  ? kCloseS
                                                      : s.stepS * s.steps * s.passes);
        sections_.push_back(s);
        std::size_t total = 0;
        for (const auto& c : captions)
            total += c.size();
        double at = s.startS;
        for (std::size_t i = 0; i < captions.size(); ++i) {
            // The last cue takes the section's own end, so rounding leaves no gap. The balasik's
            // opening captions have 31 and 32 characters: the first lasts 7 * 31 / 63, about 3.44
            // s.
            const double end = i + 1 == captions.size()
                                   ? s.endS
                                   : at + (s.endS - s.startS) * double(captions[i].size()) / double(total);
            cues_.push_back({at, end, captions[i]});
            at = end;
        }
    };
    // The chapter ends at the current t, so call this after adding the sections it covers.
    auto chapter = [&](double start, const std::string& title) { chapters_.push_back({start, t, title}); };

    add({Part::Intro, 0, 0}, lesson.about);
    chapter(0, "How to hold it");
    for (int i = 0; i < int(lesson.strokes.size()); ++i) {
        const double start = t;
        add({Part::Stroke, 0, 0, i}, lesson.strokes[std::size_t(i)].captions);
        chapter(start, strokeTitle(lesson, i));
        for (int k = 0; k < kHitsPerStroke; ++k)
            sounds_.push_back({start + kFirstHitS + k * kHitGapS, i, 0.9});
    }
    for (const bool slow : {true, false}) {
        const double step = slow ? kSlowStepS : kFastStepS;
        const double count = t;
        add({Part::CountIn, 0, 0, -1, step, kCountBeats, 1, slow},
            {slow ? "Four clicks lead in; start on the fifth." : "Same pattern, twice as fast."});
        for (int b = 0; b < kCountBeats; ++b)
            sounds_.push_back({count + b * step, -1, b == 0 ? 0.5 : 0.35, b == 0});
        // The count-in has moved t on by four steps, so the first stroke falls where a fifth click
        // would.
        const double start = t;
        add({Part::Pattern, 0, 0, -1, step, int(lesson.pattern.size()), kPatternPasses, slow},
            slow ? std::vector<std::string>{"A click on every beat: count one to eight.",
                       "Let each stroke finish before the next.", "Once more, still slowly."}
                 : std::vector<std::string>{"Stay loose: speed comes from the wrist.",
                       "Second time round: keep it steady."});
        chapter(count, slow ? "Slow pattern" : "At tempo");
        // Every beat clicks, a rest's too, under the strokes; the first of each pass a little louder.
        for (int p = 0; p < kPatternPasses; ++p)
            for (int k = 0; k < int(lesson.pattern.size()); ++k) {
                const double at = start + (p * int(lesson.pattern.size()) + k) * step;
                sounds_.push_back({at, -1, k == 0 ? kBeatClickGain * 1.4 : kBeatClickGain, k == 0});
                // A rest (-1) is no index into the strokes: it leaves the click alone.
                if (lesson.pattern[std::size_t(k)] >= 0)
                    sounds_.push_back({at, lesson.pattern[std::size_t(k)], k == 0 ? 1.0 : 0.8});
            }
    }
    const double close = t;
    add({Part::Close, 0, 0}, {closingCaption(lesson)});
    chapter(close, "Your turn");
}

// Sections touch end to end, so the first one ending after t holds it. A boundary belongs to the
// later section: 7.0 s is already the first stroke.
const LessonPlan::Section& LessonPlan::sectionAt(double t) const
{
    for (const auto& s : sections_)
        if (t < s.endS)
            return s;
    return sections_.back();
}

std::string LessonPlan::webVtt() const { return vtt(cues_); }

std::string LessonPlan::chaptersVtt() const { return vtt(chapters_); }
