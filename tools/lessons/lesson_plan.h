#pragma once

#include <string>
#include <vector>

#include "lesson_table.h"

// The timeline of one lesson: its sections in order (the instrument and
// how it is held, each stroke alone, a count-in, the pattern slowly twice,
// a count-in, the pattern at tempo twice, the close, a click on every beat
// of the count-ins and the patterns), every sound with its time,
// the caption cues timed to the sections and the chapters a player marks
// on its seek bar. Both the picture and the sound are made from it, so what
// is seen and what is heard cannot drift apart.
class LessonPlan {
public:
    enum class Part { Intro, Stroke, CountIn, Pattern, Close };

    struct Section {
        Part part;
        double startS, endS;
        int stroke = -1;    // Stroke: which one
        double stepS = 0;   // CountIn, Pattern: time of one step
        int steps = 0;      // CountIn: beats; Pattern: steps of one pass
        int passes = 1;     // Pattern: how often it is played
        bool slow = false;  // CountIn, Pattern: the slow pass or at tempo
    };
    struct Sound {
        double timeS;
        int stroke;  // index into the lesson's strokes; -1: a count-in tick
        double gain;
        bool accent = false;  // a tick on the first beat
    };
    struct Cue {
        double startS, endS;
        std::string text;
    };
    using Chapter = Cue;  // its text is the chapter's title

    static constexpr double kIntroS = 7.0;
    static constexpr double kStrokeS = 9.0;
    static constexpr double kCloseS = 4.0;
    static constexpr int kHitsPerStroke = 4;
    static constexpr double kFirstHitS = 1.2;  // into a stroke's section
    static constexpr double kHitGapS = 1.8;

    static constexpr double kSlowStepS = 1.0;      // 60 beats a minute
    static constexpr double kFastStepS = 0.5;      // 120 beats a minute
    static constexpr int kPatternPasses = 2;       // each pattern, slow and at tempo, plays twice
    static constexpr double kBeatClickGain = 0.2;  // the click on every beat of a pattern, under the strokes

    explicit LessonPlan(const Lesson& lesson);

    const Lesson& lesson() const { return lesson_; }
    const std::vector<Section>& sections() const { return sections_; }
    const std::vector<Sound>& sounds() const { return sounds_; }
    const std::vector<Cue>& cues() const { return cues_; }
    const std::vector<Chapter>& chapters() const { return chapters_; }
    double durationS() const { return sections_.back().endS; }
    // The section at a time (the last one past the end).
    const Section& sectionAt(double t) const;
    // The caption file's text (WebVTT).
    std::string webVtt() const;
    // The chapter file's text (WebVTT, one cue a chapter, its text the title).
    std::string chaptersVtt() const;

private:
    const Lesson& lesson_;
    std::vector<Section> sections_;
    std::vector<Sound> sounds_;
    std::vector<Cue> cues_;
    std::vector<Chapter> chapters_;
};
