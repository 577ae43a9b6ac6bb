#pragma once

#include <optional>
#include <span>
#include <string_view>

// The strokes that the listener tells apart: the app's 13 stroke sounds,
// each with its coarse kind (an open drum tone, a deep bass, a slapped tak,
// a jingle), and the strokes that each instrument's pads play. A lesson's
// instrument narrows the classifier's choice to that instrument's strokes.
class StrokeSet {
public:
    enum class Kind { Open, Deep, Tak, Jingle };
    static constexpr int kCount = 13;

    // The stroke's asset name (index in [0, kCount)).
    static std::string_view name(int stroke);
    // The stroke's coarse kind.
    static Kind kind(int stroke);
    // "open", "deep", "tak" or "jingle".
    static std::string_view kindName(Kind kind);
    // The index of a stroke by its exact asset name, if it is one.
    static std::optional<int> find(std::string_view name);
    // The strokes of an instrument's pads (Rebana, Ketipung, Balasik, Tamborin, Icik, Marawis,
    // Tam, Jidor, BasSteal, BasBanjari, in any case); nullopt for any other name.
    static std::optional<std::span<const int>> instrument(std::string_view name);
    // Every stroke, 0 to kCount - 1.
    static std::span<const int> all();
};
