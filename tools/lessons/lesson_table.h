#pragma once

#include <string>
#include <vector>

// How a stroke is played, shown on the drawing: a hand on the middle of
// the skin, between middle and edge, or on its edge, the beater, or a shake of the whole instrument.
enum class StrokeWay { Centre, OffCentre, Rim, Beater, Shake };

// One stroke of an instrument as a lesson teaches it.
struct LessonStroke {
    std::string sound;  // the app's stroke sound (a WAV in the sounds folder)
    std::string name;   // the stroke's name as it is said and shown
    StrokeWay way;
    double x, y;      // where it is struck, in the drawing's units (0..240)
    std::string how;  // the spoken-style explanation
};

// One instrument's lesson: its drawing, its strokes and a short pattern of
// eight steps (a stroke index, or -1 for a rest).
struct Lesson {
    std::string name;     // the instrument, also the video's file name
    std::string picture;  // the drawing's picture asset
    std::string intro;
    std::vector<LessonStroke> strokes;
    std::vector<int> pattern;
};

// The ten lessons, one per instrument.
const std::vector<Lesson>& lessons();

// The lesson of an instrument, or nullptr.
const Lesson* lessonNamed(const std::string& name);

// The word under a stroke's marker (centre, off centre, rim, beater, shake).
const char* wayName(StrokeWay way);
