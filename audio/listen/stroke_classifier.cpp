#include "audio/listen/stroke_classifier.h"

#include <algorithm>
#include <cmath>

namespace {
// A candidate is refused when the sound is this much likelier to be another stroke (log odds).
constexpr double kRefuseLogOdds = 14.0;
// A sound is no stroke when that is this much likelier than its being any stroke (log odds).
constexpr double kNotAStrokeLogOdds = 1.0;
}  // namespace

std::array<double, StrokeClassifier::kClasses> StrokeClassifier::scores(const StrokeFeatures::Values& features) const
{
    std::array<double, kClasses> z{};
    for (int c = 0; c < kClasses; ++c) {
        const auto& w = weights_.stroke[static_cast<std::size_t>(c)];
        double s = w[0];
        for (std::size_t j = 0; j < static_cast<std::size_t>(kInputs); ++j)
            s += w[j + 1] * (features[j] - weights_.mean[j]) / weights_.scale[j];
        z[static_cast<std::size_t>(c)] = s;
    }
    return z;
}

StrokeClassifier::Choice StrokeClassifier::choose(const StrokeFeatures::Values& features,
    std::span<const int> candidates) const
{
    if (candidates.empty())
        candidates = StrokeSet::all();
    const auto z = scores(features);
    const auto best = static_cast<int>(std::max_element(z.begin(), z.begin() + StrokeSet::kCount) - z.begin());
    int chosen = candidates[0];
    for (int c : candidates)
        if (z[static_cast<std::size_t>(c)] > z[static_cast<std::size_t>(chosen)])
            chosen = c;
    double sum = 0;
    for (int c : candidates)
        sum += std::exp(z[static_cast<std::size_t>(c)] - z[static_cast<std::size_t>(chosen)]);
    Choice out;
    out.kind = StrokeSet::kind(best);
    out.confidence = 1.0 / sum;
    out.notAStroke = z[kNotAStroke] > kNotAStrokeLogOdds;
    if (z[static_cast<std::size_t>(best)] - z[static_cast<std::size_t>(chosen)] <= kRefuseLogOdds) {
        out.stroke = chosen;
        out.kind = StrokeSet::kind(chosen);
    }
    return out;
}
