#pragma once

#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "jingle_shake.h"
#include "membrane_stroke.h"

// One stroke sound: its asset name, its length and how it is made.
struct StrokeDef {
    const char* name;
    double lengthS;
    std::variant<MembraneParams, JingleParams> sound;
};

// The app's thirteen stroke sounds as one table, one row per stroke, and
// the finishing every stroke gets: a 20 Hz high-pass, a short fade at the
// end and normalisation to a common peak with headroom. Each stroke is
// seeded by its name, so the files are identical on every build; the songs
// ask for further variants (another seed, a slight retune) of the same
// strokes so that repeated hits do not sound machine-copied.
class StrokeTable {
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr double kPeak = 0.708;  // -3 dBFS

    // Every stroke, in catalogue order.
    static std::span<const StrokeDef> all();

    // The stroke with this name; throws std::invalid_argument if there is none.
    static const StrokeDef& find(std::string_view name);

    // Renders a stroke at kSampleRate, peak kPeak; variant 0 is the shipped file, others are song variations.
    static std::vector<float> render(const StrokeDef& def, int variant = 0);
};
