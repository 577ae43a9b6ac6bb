#pragma once

#include <string>
#include <vector>

// The shape of the hand (or what it holds) as a stroke is played: each kind
// has its own drawing in the lesson.
enum class Hand { Palm, Fingers, Fingertips, OneFinger, Mallet, Shake, Roll };

// What happens after the hit: the hand lifts off and the skin rings (open),
// the hand or mallet stays on the skin and stops it (damped), the free hand
// stops it, or nothing of the sort (a shaken instrument).
enum class Ring { Open, Damped, FreeHandDamps, Shaken };

// One stroke of an instrument as a lesson teaches it.
struct LessonStroke {
    std::string sound;  // the app's stroke sound (a WAV in the sounds folder)
    std::string name;   // the stroke's name, as on its pad
    std::string where;  // the pad's second line (where or how it is played)
    Hand hand;
    Ring ring;
    double x, y;                        // where it is struck, in the drawing's units (0..240)
    std::vector<std::string> captions;  // what it sounds like and a tip: what the picture cannot show
};

// One instrument's lesson: its drawing, how it is held, its strokes and
// the pattern of eight steps its levels play (a stroke index, or -1 for a rest).
struct Lesson {
    std::string name;                // the instrument as the menus and info pages write it, also the video's file name
    std::string picture;             // the drawing's picture asset
    std::vector<std::string> about;  // the opening captions: the instrument's part in the ensemble
    std::string holds;               // the holding posture, shown on the panel
    std::string plays;               // which hand plays, shown on the panel
    double holdX, holdY;             // where the holding (or steadying) hand is drawn
    std::string holdHand;            // which hand that is ("left hand", "free hand")
    std::vector<LessonStroke> strokes;
    std::vector<int> pattern;
    std::string pages;      // the ensemble pages whose pad screens have this instrument ("A and C")
    bool fromLeft = false;  // the skin faces left: the playing hand comes in from the upper left
};

// The ten lessons, one per instrument.
const std::vector<Lesson>& lessons();

// The note picture ("D", "T", "C" or "S") the game's lanes give a stroke sound, or "" for none.
const char* coinOf(const std::string& sound);

// The lesson of an instrument, or nullptr.
const Lesson* lessonNamed(const std::string& name);

// The hand shape's word on the panel ("palm", "one finger", ...).
const char* handName(Hand hand);

// What the hand does after the hit, as the panel says it.
const char* ringName(Ring ring);

// The stroke's title: its name, with the pad's second line where two strokes share a name.
std::string strokeTitle(const Lesson& lesson, int stroke);
