#pragma once

#include <string>

#include "assets/wav_file.h"
#include "lesson_plan.h"

// The lesson's sound track: the app's own stroke sounds, read from the
// built sounds folder and mixed at the plan's times, with a short
// synthesised tick for the count-ins; stereo, 48 kHz, 16-bit, kept below
// full scale.
class LessonAudio {
public:
    // Mixes the plan's sounds; throws std::runtime_error naming a sound file that cannot be read.
    static WavData mix(const LessonPlan& plan, const std::string& soundsDir);
};
