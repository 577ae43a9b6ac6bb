/*
 * Holds the lessons as constant tables and answers lookups on them by plain linear search. A
 * lesson found by its name goes to LessonPlan, which times its captions, strokes and pattern, and
 * then to the painter through the plan. The tables are never changed after they are built, so the
 * references and pointers handed out stay good while the program runs. Rows are filled by
 * position: a field added in the middle of Lesson or LessonStroke shifts the values after it,
 * while a trailing one with a default, like fromLeft, can be left out.
 */
#include "lesson_table.h"

namespace {
// The tables are laid out by hand, one row a line; the formatter leaves them so.
// clang-format off

using H = Hand;
using R = Ring;

// Each lesson's pattern is the eight-step cycle its instrument's levels
// play, stroke for lane (where two lanes play one stroke, it is that
// stroke on every beat). Each stroke's names are its pad's two lines; its captions say what it
// sounds like and give one tip, since the drawing already shows the hand
// shape, the spot and whether the hand stays or lifts.
const std::vector<Lesson> kLessons = {
    {"Balasik", "inst_balasik",
     {"The balasik answers the rebana.", "Its replies are quick and sharp."},
     "Left hand holds the frame, thumb inside", "Right hand plays", 58, 170, "left hand",
     {{"Balasik_Duk", "Duk", "middle", H::Fingers, R::Open, 100, 122,
       {"A warm, short tone, higher than the rebana.", "All four fingers land at the same moment."}},
      {"Balasik_Tak", "Tak", "at the rim", H::Fingertips, R::Damped, 140, 76,
       {"A bright click that cuts through the group.", "Snap from the wrist, not from the arm."}}},
     {0, 1, 1, 0, 0, 0, 1, 1}, "A and B"},
    {"Ketipung", "inst_ketipung",
     {"The ketipung keeps the beat with the basses.", "Its duk and tung answer each other."},
     "Lies across your lap, left hand steadies it", "Right hand plays the small head", 150, 62, "left hand",
     {{"Ketipung_Duk", "Duk", "middle", H::Palm, R::Damped, 57, 118,
       {"A low, round thump that stops short.", "Keep the fingers relaxed and together."}},
      {"Ketipung_Tung", "Tung", "near the edge", H::OneFinger, R::Open, 57, 82,
       {"A high note that sings on after the hit.", "Flick from the knuckle; the arm stays still."}}},
     {0, 1, 1, 0, 0, 0, 1, 1}, "A and C", true},
    {"BasBanjari", "inst_basbanjari",
     {"The banjari bass gives the deep pulse.", "The other drums lean on its beat."},
     "Stands on your lap, left hand on the frame", "Right hand plays", 70, 30, "left hand",
     {{"Banjari_Deg", "Deg", "middle", H::Palm, R::Damped, 90, 130,
       {"A short, deep thump you feel more than hear.", "The whole palm lands flat, not the fingers."}},
      {"BasBanjari_Dung", "Dung", "middle, open", H::Palm, R::Open, 96, 104,
       {"The big boom: the head rings on and on.", "Drop the hand's weight, then let go fast."}}},
     {0, 1, 1, 0, 0, 0, 1, 1}, "B"},
    {"BasSteal", "inst_bassteal",
     {"The steel bass marks the strong beats.", "Its steel shell makes it punchy and dry."},
     "Stands on the floor, head towards you", "Right hand holds the mallet", 200, 186, "left hand",
     {{"BasSteal_Deg", "Deg", "middle, held", H::Mallet, R::Damped, 96, 116,
       {"Deep and punchy, with a short click on top.", "Swing from the elbow; hold the shaft loosely."}}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "B"},
    {"Jidor", "inst_jidor",
     {"The jidor is the big bass drum of the group.", "One mallet plays all three bass strokes."},
     "Rests on its stand, left hand free to damp", "Right hand holds the padded mallet", 136, 24, "free hand",
     {{"BasSteal_Deg", "Steal deg", "short, dry", H::Mallet, R::Damped, 63, 100,
       {"Hard and short, like the steel bass.", "A firm swing from the elbow."}},
      {"Banjari_Deg", "Banjari deg", "firm", H::Mallet, R::FreeHandDamps, 63, 124,
       {"Softer and rounder than the steal deg.", "A lighter swing than the steal deg."}},
      {"BasBanjari_Dung", "Dung", "long, open", H::Mallet, R::Open, 63, 78,
       {"The big head booms and rings on.", "Let the mallet bounce straight off."}}},
     {0, 1, 1, 2, 0, 2, 1, 1}, "A and C", true},
    {"Marawis", "inst_marawis",
     {"The marawis is a small, deep hand drum.", "Its high slap cuts through the group."},
     "Left hand holds the shell, head up", "Right hand plays", 66, 150, "left hand",
     {{"Marawis_Tak", "Tak", "at the edge", H::Fingers, R::Open, 166, 88,
       {"A high, dry slap, loud and bright.", "Keep the fingers stiff and flat together."}}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "B"},
    {"Tam", "inst_tam",
     {"The tam is a round drum with a warm ring.", "It rings under the whole ensemble."},
     "Rests on your lap, left hand on the shell", "Right hand plays", 64, 150, "left hand",
     {{"Tam_tung", "Tung", "off the middle", H::Palm, R::Open, 144, 54,
       {"A warm note that rings for a long time.", "Relax the hand and let the head sing."}}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "B"},
    {"Icik", "inst_icik",
     {"The icik is a stick of metal jingles.", "Its bright cik sparkles over the drums."},
     "Right hand holds the striped grip", "The stick points up and away", 44, 180, "right hand",
     {{"Cik", "Cik", "one shake", H::Shake, R::Shaken, 150, 92,
       {"A short, bright clash of the jingles.", "One flick of the wrist, then stop dead."}}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "A, B and C"},
    {"Tamborin", "inst_tamborin",
     {"The tamborin is a frame with jingles.", "It clashes once, or rustles in a roll."},
     "Left hand holds the frame at the bottom", "The wrist does the shaking", 52, 196, "left hand",
     {{"Cik", "Cik", "one shake", H::Shake, R::Shaken, 196, 118,
       {"One quick clash of all the jingles.", "A single, sharp flick of the wrist."}},
      {"Ser", "Ser", "rolling shake", H::Roll, R::Shaken, 196, 118,
       {"A rustle: the jingles keep on ringing.", "Keep the wrist shaking, small and even."}}},
     {0, 1, 1, 0, 0, 0, 1, 1}, "A, B and C"},
    {"Rebana", "inst_rebana",
     {"The rebana leads the ensemble.", "The other drums answer its dung and tak."},
     "Left hand holds the frame, thumb inside", "Right hand plays", 50, 168, "left hand",
     {{"Rebana_dung", "Dung", "middle", H::Fingers, R::Open, 108, 116,
       {"A deep, round note that keeps ringing.", "Strike from the wrist, not from the arm."}},
      {"Rebana_tak", "Tak", "at the rim", H::Fingertips, R::Damped, 146, 60,
       {"A short, dry crack: the ring is stopped.", "Keep the tips close to the wooden frame."}}},
     {0, 1, 1, 0, 0, 0, 1, 1}, "A and C"},
};

// The note picture the game's lanes give each stroke sound.
const std::pair<const char*, const char*> kCoins[] = {
    {"Balasik_Duk", "D"}, {"Balasik_Tak", "T"}, {"Ketipung_Duk", "D"}, {"Ketipung_Tung", "T"},
    {"Banjari_Deg", "D"}, {"BasBanjari_Dung", "D"}, {"BasSteal_Deg", "D"}, {"Marawis_Tak", "T"},
    {"Tam_tung", "T"}, {"Cik", "C"}, {"Ser", "S"}, {"Rebana_dung", "D"}, {"Rebana_tak", "T"},
};

// clang-format on
}  // namespace

// Hands out the table itself, not a copy. Within a lesson the pattern's numbers are positions in
// that lesson's own stroke list, so reordering or removing strokes means renumbering the pattern
// too. The jidor's 0, 1, 1, 2, 0, 2, 1, 1 plays its Dung (index 2) on the fourth and sixth steps.
// The pattern's length also sets the timeline: eight steps, played twice at 1 s each, make a slow
// section of 16 s.
const std::vector<Lesson>& lessons() { return kLessons; }

// Goes by the stroke's sound, not its name or its lesson, so a sound that two instruments share
// needs one row: "Cik" serves both the icik and the tamborin, and "BasSteal_Deg" both the steel
// bass and the jidor. A new sound needs its own row here to get a picture. The result points to a
// string literal, so the caller must not free it.
const char* coinOf(const std::string& sound)
{
    // This compares the text, not the pointers, because sound is a std::string; upper and lower
    // case must match, as in "Tam_tung" and "Ketipung_Tung".
    for (const auto& [s, coin] : kCoins)
        if (sound == s)
            return coin;
    return "";
}

// The match is exact, case included: "Rebana" is found, "rebana" is not. Callers must check for
// nullptr before using the result; main reports an unknown name and exits with 2.
const Lesson* lessonNamed(const std::string& name)
{
    // The loop variable has to be a reference: with a copy, the returned address would be that of
    // a local that is gone after the return.
    for (const auto& l : kLessons)
        if (l.name == name)
            return &l;
    return nullptr;
}

// Depends on the shape alone, so strokes played alike get the same word: all three of the jidor's
// give "mallet", and it is their names and ringName that set them apart.
const char* handName(Hand hand)
{
    switch (hand) {
    case Hand::Palm:
        return "palm";
    case Hand::Fingers:
        return "flat fingers";
    case Hand::Fingertips:
        return "fingertips";
    case Hand::OneFinger:
        return "one finger";
    case Hand::Mallet:
        return "mallet";
    case Hand::Shake:
        return "one shake";
    case Hand::Roll:
        return "rolling shake";
    }
    // The switch has no default, which lets a compiler warn when a new Hand has no case. This
    // return covers a value outside the enum, so the function cannot run off its end.
    return "";
}

// Tells apart strokes that share a hand shape: the bass's Deg and Dung are both played with the
// palm, but the first reads "damped: stay on" and the second "open: lift off".
const char* ringName(Ring ring)
{
    switch (ring) {
    case Ring::Open:
        return "open: lift off";
    case Ring::Damped:
        return "damped: stay on";
    // Kept apart from Damped because here the playing hand does not stop the skin; the other one
    // does, as in the jidor's Banjari deg.
    case Ring::FreeHandDamps:
        return "damped: free hand";
    // A shaken instrument has no skin to stay on or lift off from, so there is nothing to say
    // after the stroke.
    case Ring::Shaken:
        return "";
    }
    return "";
}

// The stroke is a zero-based position in the lesson's list and is not checked, so it must be from
// 0 to the list's size less one. LessonPlan uses the result as the title of the stroke's chapter.
std::string strokeTitle(const Lesson& lesson, int stroke)
{
    const LessonStroke& st = lesson.strokes[std::size_t(stroke)];
    // Skipping the stroke itself matters, since it would otherwise match its own name and always
    // get the longer title. Two strokes both named "Deg", one "middle" and one "firm", would
    // become "Deg (middle)" and "Deg (firm)"; "Steal deg" and "Banjari deg" differ already and
    // stay short.
    for (int i = 0; i < int(lesson.strokes.size()); ++i)
        if (i != stroke && lesson.strokes[std::size_t(i)].name == st.name)
            return st.name + " (" + st.where + ")";
    return st.name;
}
