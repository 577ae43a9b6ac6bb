#pragma once

#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "jingle_shake.h"
#include "membrane_stroke.h"

// What a stroke is, for the figures it is held to: an open hand stroke, a
// deep one (a bass drum, or the tam's low tone, whose pitch falls audibly), a
// tak (a slap near the rim) or a jingle instrument.
enum class StrokeKind { Open, Deep, Tak, Jingle };

// One stroke sound: its asset name, its length, its kind and how it is made.
struct StrokeDef {
    const char* name;
    double lengthS;
    StrokeKind kind;
    std::variant<MembraneParams, JingleParams> sound;
};

// The app's thirteen stroke sounds as one table, one row per stroke, and
// the finishing every stroke gets: a 20 Hz high-pass, a short fade at the
// end and normalisation to a common loudness (the largest momentary
// loudness, so that a short slap and a long bass stroke sound equally
// strong), with a peak cap that keeps headroom. Each stroke is
// seeded by its name, so the files are identical on every build; the songs
// ask for further variants (another seed, a slight retune) of the same
// strokes so that repeated hits do not sound machine-copied.
class StrokeTable {
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr double kLoudnessLufs = -22.5;  // every stroke's max momentary loudness ...
    static constexpr double kPeakCap = 0.708;       // ... unless its peak would pass -3 dBFS (under the mixer's knee)

    // Every stroke, in catalogue order.
    static std::span<const StrokeDef> all();

    // The stroke with this name; throws std::invalid_argument if there is none.
    static const StrokeDef& find(std::string_view name);

    // A kind's name in lower case ("open", "deep", "tak", "jingle").
    static const char* kindName(StrokeKind kind);

    // Renders a stroke at kSampleRate and kLoudnessLufs (peak at most kPeakCap); variant 0 is the shipped file, others
    // are song variations.
    static std::vector<float> render(const StrokeDef& def, int variant = 0);
};
