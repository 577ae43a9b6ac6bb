#pragma once

#include <string>
#include <vector>

#include "lesson_table.h"

// The timeline of one lesson: its sections in order (the instrument, each
// stroke alone, a count-in, the pattern slowly, a count-in, the pattern at
// tempo, the close), every sound with its time, and the caption cues
// timed to the sections. Both the picture and the sound are made from it,
// so what is seen and what is heard cannot drift apart.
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

    static constexpr double kSlowStepS = 1.0;  // 60 beats a minute
    static constexpr double kFastStepS = 0.5;  // 120 beats a minute

    explicit LessonPlan(const Lesson& lesson);

    const Lesson& lesson() const { return lesson_; }
    const std::vector<Section>& sections() const { return sections_; }
    const std::vector<Sound>& sounds() const { return sounds_; }
    const std::vector<Cue>& cues() const { return cues_; }
    double durationS() const { return sections_.back().endS; }
    // The section at a time (the last one past the end).
    const Section& sectionAt(double t) const;
    // The caption file's text (WebVTT).
    std::string webVtt() const;
    // The pattern's stroke names in order, rests as dots ("Dung . Tak ...").
    std::string patternWords() const;

private:
    const Lesson& lesson_;
    std::vector<Section> sections_;
    std::vector<Sound> sounds_;
    std::vector<Cue> cues_;
};
