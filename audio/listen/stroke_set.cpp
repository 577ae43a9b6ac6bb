/*
 * Keeps the strokes and instruments in fixed tables and answers lookups by scanning them. A stroke
 * is known by its row number in kStrokes, and the instrument table holds lists of those numbers. A
 * caller can turn an instrument's name into such a list, then each number into a name or kind.
 * Nothing here changes after start-up.
 */
#include "audio/listen/stroke_set.h"

#include <array>
#include <cctype>

namespace {

struct StrokeRow {
    std::string_view name;
    StrokeSet::Kind kind;
};

using K = StrokeSet::Kind;
// A row's position is its stroke's index, so reordering rows means renumbering the lists below:
// "Cik" is 6 in both kTamborin and kIcik.
constexpr std::array<StrokeRow, StrokeSet::kCount> kStrokes{{
    {"Rebana_dung", K::Open},
    {"Rebana_tak", K::Tak},
    {"Ketipung_Duk", K::Open},
    {"Ketipung_Tung", K::Open},
    {"Balasik_Duk", K::Open},
    {"Balasik_Tak", K::Tak},
    {"Cik", K::Jingle},
    {"Ser", K::Jingle},
    {"Marawis_Tak", K::Tak},
    {"Tam_tung", K::Open},
    {"BasSteal_Deg", K::Deep},
    {"Banjari_Deg", K::Deep},
    {"BasBanjari_Dung", K::Deep},
}};

// Indices into kStrokes.
constexpr std::array<int, 2> kRebana{1, 0};
constexpr std::array<int, 2> kKetipung{2, 3};
constexpr std::array<int, 2> kBalasik{4, 5};
constexpr std::array<int, 2> kTamborin{6, 7};
constexpr std::array<int, 1> kIcik{6};
constexpr std::array<int, 1> kMarawis{8};
constexpr std::array<int, 1> kTam{9};
constexpr std::array<int, 3> kJidor{10, 11, 12};
constexpr std::array<int, 1> kBasSteal{10};
constexpr std::array<int, 2> kBasBanjari{11, 12};
constexpr std::array<int, StrokeSet::kCount> kAll{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

struct InstrumentRow {
    std::string_view name;
    // Views one of the arrays above, which live as long as the program, so a returned span stays
    // valid.
    std::span<const int> strokes;
};

const std::array<InstrumentRow, 10> kInstruments{{
    {"rebana", kRebana},
    {"ketipung", kKetipung},
    {"balasik", kBalasik},
    {"tamborin", kTamborin},
    {"icik", kIcik},
    {"marawis", kMarawis},
    {"tam", kTam},
    {"jidor", kJidor},
    {"bassteal", kBasSteal},
    {"basbanjari", kBasBanjari},
}};

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The cast matters because std::tolower is undefined for negative char values other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// An index of -1 wraps to a huge size_t, so at() throws std::out_of_range.
std::string_view StrokeSet::name(int stroke) { return kStrokes.at(static_cast<std::size_t>(stroke)).name; }

StrokeSet::Kind StrokeSet::kind(int stroke) { return kStrokes.at(static_cast<std::size_t>(stroke)).kind; }

std::string_view StrokeSet::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Open:
        return "open";
    case Kind::Deep:
        return "deep";
    case Kind::Tak:
        return "tak";
    case Kind::Jingle:
        return "jingle";
    }
    return "open";
}

std::optional<int> StrokeSet::find(std::string_view name)
{
    for (std::size_t i = 0; i < kStrokes.size(); ++i)
        if (kStrokes[i].name == name)
            return static_cast<int>(i);
    return std::nullopt;
}

// "JIDOR" matches the row "jidor" and gives 10, 11, 12.
std::optional<std::span<const int>> StrokeSet::instrument(std::string_view name)
{
    for (const auto& row : kInstruments)
        if (sameIgnoringCase(row.name, name))
            return row.strokes;
    return std::nullopt;
}

std::span<const int> StrokeSet::all() { return kAll; }
