#include "lesson_plan.h"

#include <cstdio>

namespace {

constexpr double kIntroS = 3.5;
constexpr double kStrokeS = 3.6;
constexpr double kCloseS = 3.0;
constexpr int kCountBeats = 4;

std::string vttTime(double s)
{
    const long ms = long(s * 1000.0 + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld.%03ld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return buf;
}

std::string lower(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

LessonPlan::LessonPlan(const Lesson& lesson) : lesson_(lesson)
{
    double t = 0;
    auto add = [&](Section s, const std::string& caption) {
        s.startS = t;
        t = s.endS = t + (s.part == Part::Intro       ? kIntroS
                             : s.part == Part::Stroke ? kStrokeS
                             : s.part == Part::Close  ? kCloseS
                                                      : s.stepS * s.steps * s.passes);
        sections_.push_back(s);
        cues_.push_back({s.startS, s.endS, caption});
    };

    add({Part::Intro, 0, 0}, lesson.intro);
    for (int i = 0; i < int(lesson.strokes.size()); ++i) {
        const double start = t;
        add({Part::Stroke, 0, 0, i}, lesson.strokes[std::size_t(i)].how);
        // Heard alone, twice.
        sounds_.push_back({start + 0.9, i, 0.9});
        sounds_.push_back({start + 2.2, i, 0.9});
    }
    for (const bool slow : {true, false}) {
        const double step = slow ? kSlowStepS : kFastStepS;
        double start = t;
        add({Part::CountIn, 0, 0, -1, step, kCountBeats, 1, slow},
            slow ? "Now a short pattern. First slowly. Count with me: one, two, three, four."
                 : "Now at tempo, twice. One, two, three, four.");
        for (int b = 0; b < kCountBeats; ++b)
            sounds_.push_back({start + b * step, -1, b == 0 ? 0.5 : 0.35, b == 0});
        start = t;
        const int passes = slow ? 1 : 2;
        add({Part::Pattern, 0, 0, -1, step, int(lesson.pattern.size()), passes, slow},
            (slow ? "Slowly: " : "At tempo: ") + patternWords() + (slow ? "." : ". And once more."));
        for (int p = 0; p < passes; ++p)
            for (int k = 0; k < int(lesson.pattern.size()); ++k)
                if (lesson.pattern[std::size_t(k)] >= 0)
                    sounds_.push_back({start + (p * int(lesson.pattern.size()) + k) * step,
                        lesson.pattern[std::size_t(k)], k == 0 ? 1.0 : 0.8});
    }
    add({Part::Close, 0, 0}, "Well done! Now play it yourself on the " + lower(lesson.name) + " pads.");
}

const LessonPlan::Section& LessonPlan::sectionAt(double t) const
{
    for (const auto& s : sections_)
        if (t < s.endS)
            return s;
    return sections_.back();
}

std::string LessonPlan::patternWords() const
{
    std::string out;
    for (int k : lesson_.pattern) {
        if (!out.empty())
            out += ", ";
        out += k < 0 ? "rest" : lesson_.strokes[std::size_t(k)].name;
    }
    return out;
}

std::string LessonPlan::webVtt() const
{
    std::string out = "WEBVTT\n\n";
    int n = 1;
    for (const auto& c : cues_)
        out += std::to_string(n++) + "\n" + vttTime(c.startS) + " --> " + vttTime(c.endS) + "\n" + c.text + "\n\n";
    return out;
}
