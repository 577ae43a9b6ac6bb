#pragma once

#include <string>

#include "lesson_plan.h"

// The notes a learner playing along with a lesson is judged on: every pass
// of the pattern (the slow one and those at tempo) with the time and stroke
// sound of each of its notes, as the plan lays them in the video. Written
// beside the video as NAME.notes, a text the app's listener reads:
//   pass START END slow|tempo
//   note TIME STROKE_SOUND
// one line each, then every sound the sound track plays (the strokes shown
// alone, the count-in and beat ticks, the pattern's strokes) as
//   sound TIME STROKE_SOUND|tick|accent GAIN
// times in seconds from the video's start.
class LessonNotes {
public:
    // The notes file's text for a plan.
    static std::string text(const LessonPlan& plan);
};
