#pragma once

#include <string_view>
#include <vector>

#include "audio/listen/timing_judge.h"

// The passes of a lesson's pattern that a learner playing along is judged
// on, read from the notes file the lesson tool writes beside the video:
//   pass START END slow|tempo
//   note TIME STROKE_SOUND
//   sound TIME STROKE_SOUND|tick|accent GAIN  (what the sound track plays; see LessonReference)
// (times in seconds from the video's start; '#' starts a comment line).
// Anything else is refused with a std::runtime_error naming the line.
class LessonPasses {
public:
    struct Pass {
        double start = 0, end = 0;
        bool slow = false;
        std::vector<TimingJudge::Note> notes;  // in time order, strokes as StrokeSet indices
    };

    // The passes of a notes file's text.
    static std::vector<Pass> parse(std::string_view text);
};
