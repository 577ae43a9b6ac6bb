/*
 * Turns a plan into text in two walks over its sounds: first each pattern pass with the strokes
 * that fall inside it, then the whole sound list again, ticks and accents included.
 */
#include "lesson_notes.h"

#include <cstdio>

std::string LessonNotes::text(const LessonPlan& plan)
{
    std::string out =
        "# " + plan.lesson().name + ": the pattern's passes and their notes, seconds from the video's start\n";
    char line[160];
    for (const auto& section : plan.sections()) {
        if (section.part != LessonPlan::Part::Pattern)
            continue;
        const double length = section.stepS * section.steps;
        for (int p = 0; p < section.passes; ++p) {
            const double start = section.startS + p * length, end = start + length;
            std::snprintf(line, sizeof line, "pass %.6f %.6f %s\n", start, end, section.slow ? "slow" : "tempo");
            out += line;
            for (const auto& sound : plan.sounds()) {
                // A pass takes its start but not its end, so a stroke on the boundary goes to the
                // next pass alone; with passes of 4 s from 10 s, a note at 14 s belongs to the
                // second. The 1e-9 absorbs rounding in the sums, and a negative stroke marks a
                // tick.
                if (sound.stroke < 0 || sound.timeS < start - 1e-9 || sound.timeS >= end - 1e-9)
                    continue;
                const auto& stroke = plan.lesson().strokes[static_cast<std::size_t>(sound.stroke)];
                std::snprintf(line, sizeof line, "note %.6f %s\n", sound.timeS, stroke.sound.c_str());
                out += line;
            }
        }
    }
    // Everything the sound track plays, for the app to tell it from the learner in the microphone.
    for (const auto& sound : plan.sounds()) {
        const std::string name = sound.stroke >= 0 ? plan.lesson().strokes[static_cast<std::size_t>(sound.stroke)].sound
                                                   : (sound.accent ? "accent" : "tick");
        std::snprintf(line, sizeof line, "sound %.6f %s %.4f\n", sound.timeS, name.c_str(), sound.gain);
        out += line;
    }
    return out;
}
