#pragma once

#include <string>
#include <vector>

#include "assets/wav_file.h"
#include "lesson_plan.h"

// The lesson's sound track: the app's own stroke sounds, read from the
// built sounds folder and mixed at the plan's times, with a short
// synthesised tick for the count-ins; stereo, 48 kHz, 16-bit. Every lesson
// is brought to the same integrated loudness, with a look-ahead limiter
// keeping its true peak under a ceiling, so no lesson is quieter than the
// next whatever its instrument.
class LessonAudio {
public:
    static constexpr double kTargetLufs = -18.0;
    static constexpr double kTruePeakCeilingDb = -2.5;  // leaves room for the encoder's overshoot

    // Mixes the plan's sounds; throws std::runtime_error naming a sound file that cannot be read.
    static WavData mix(const LessonPlan& plan, const std::string& soundsDir);
    // The integrated loudness of interleaved stereo at 48 kHz, in LUFS (K-weighted, gated).
    static double loudnessLufs(const std::vector<float>& stereo);
    // The true peak of interleaved stereo at 48 kHz (four times oversampled), in dB of full scale.
    static double truePeakDb(const std::vector<float>& stereo);
};
