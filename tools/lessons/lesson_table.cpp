#include "lesson_table.h"

namespace {
// The tables are laid out by hand, one row a line; the formatter leaves them so.
// clang-format off

using W = StrokeWay;

const std::vector<Lesson> kLessons = {
    {"Balasik", "inst_balasik",
     "This is the balasik, a small frame drum. It answers the rebana with quick, sharp figures.",
     {{"Balasik_Duk", "Duk", W::Centre, 100, 122, "Duk: strike the middle of the skin with your fingers held together. A short, warm tone."},
      {"Balasik_Tak", "Tak", W::Rim, 132, 80, "Tak: snap your fingertips onto the edge of the skin, close to the rim. A bright, cutting sound."}},
     {0, 1, 1, -1, 0, 1, 1, -1}},
    {"Ketipung", "inst_ketipung",
     "This is the ketipung, a small drum with two heads. It keeps the beat together with the bass drums.",
     {{"Ketipung_Duk", "Duk", W::Centre, 57, 120, "Duk: strike the centre of the head with your palm. A round, low sound."},
      {"Ketipung_Tung", "Tung", W::Rim, 57, 80, "Tung: hit near the rim with one finger and lift it at once, so the head rings high."}},
     {0, 1, -1, 1, 0, 1, -1, 1}},
    {"BasBanjari", "inst_basbanjari",
     "This is the banjari bass, a big frame drum. It gives the ensemble its deep pulse.",
     {{"Banjari_Deg", "Deg", W::Centre, 96, 118, "Deg: strike the centre with your palm and leave the hand on the skin. A short, deep thump."},
      {"BasBanjari_Dung", "Dung", W::OffCentre, 122, 84, "Dung: strike half way to the rim and lift your hand at once, so the big head booms."}},
     {1, -1, -1, 0, 1, -1, 0, -1}},
    {"BasSteal", "inst_bassteal",
     "This is the steel bass drum. It is played with a padded beater and marks the strong beats.",
     {{"BasSteal_Deg", "Deg", W::Beater, 96, 116, "Deg: swing the padded beater into the centre of the head. A deep, punchy beat."}},
     {0, -1, -1, -1, 0, -1, 0, -1}},
    {"Jidor", "inst_jidor",
     "This is the jidor, the big drum on its stand. With one beater it plays three bass strokes.",
     {{"BasSteal_Deg", "Deg", W::Beater, 63, 104, "Deg: the beater straight into the centre of the head. A hard, deep beat."},
      {"Banjari_Deg", "Deg soft", W::Beater, 63, 124, "Deg soft: a lighter beat just below the centre, damped with your other hand."},
      {"BasBanjari_Dung", "Dung", W::Beater, 63, 60, "Dung: hit high, away from the centre, and let the big head ring on."}},
     {2, -1, 0, -1, 2, 1, 0, -1}},
    {"Marawis", "inst_marawis",
     "This is the marawis, a small high drum. Its bright slap cuts through the whole ensemble.",
     {{"Marawis_Tak", "Tak", W::Rim, 166, 84, "Tak: slap the edge of the skin with stiff, flat fingers, and pull back at once."}},
     {0, -1, 0, 0, -1, 0, 0, -1}},
    {"Tam", "inst_tam",
     "This is the tam, a deep drum with a single tuned head. It rings under the ensemble.",
     {{"Tam_tung", "Tung", W::Centre, 120, 58, "Tung: strike the centre of the head with a relaxed hand and let it ring."}},
     {0, -1, -1, 0, -1, 0, 0, -1}},
    {"Icik", "inst_icik",
     "This is the icik, a stick with small cymbals. Hold it by the grip and shake it.",
     {{"Cik", "Cik", W::Shake, 150, 92, "Cik: one short flick of the wrist. The small cymbals clash and sparkle."}},
     {0, 0, -1, 0, 0, 0, -1, 0}},
    {"Tamborin", "inst_tamborin",
     "This is the tamborin, a frame with jingles all around. You can shake it once, or let it rustle.",
     {{"Cik", "Cik", W::Shake, 196, 118, "Cik: one short shake of the wrist, so the jingles clash once."},
      {"Ser", "Ser", W::Shake, 196, 118, "Ser: keep shaking for a moment, so the jingles rustle in a roll."}},
     {0, -1, 0, 1, -1, 0, 0, -1}},
    {"Rebana", "inst_rebana",
     "This is the rebana, the frame drum that leads the ensemble. You hold it in one hand and play it with the other.",
     {{"Rebana_dung", "Dung", W::Centre, 108, 116, "Dung: strike the middle of the skin with flat fingers and let it ring. A deep, open sound."},
      {"Rebana_tak", "Tak", W::Rim, 143, 62, "Tak: slap the edge of the skin, near the rim, with your fingertips. A short, dry sound."}},
     {0, -1, 1, -1, 0, 0, 1, -1}},
};

// clang-format on
}  // namespace

const std::vector<Lesson>& lessons() { return kLessons; }

const Lesson* lessonNamed(const std::string& name)
{
    for (const auto& l : kLessons)
        if (l.name == name)
            return &l;
    return nullptr;
}

const char* wayName(StrokeWay way)
{
    switch (way) {
    case StrokeWay::Centre:
        return "centre";
    case StrokeWay::OffCentre:
        return "off centre";
    case StrokeWay::Rim:
        return "rim";
    case StrokeWay::Beater:
        return "beater";
    case StrokeWay::Shake:
        return "shake";
    }
    return "";
}
