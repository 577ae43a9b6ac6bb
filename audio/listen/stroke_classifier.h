#pragma once

#include <array>
#include <span>

#include "audio/listen/stroke_features.h"
#include "audio/listen/stroke_set.h"

// Chooses which of a set of candidate strokes a heard onset was: a linear
// score per stroke over the standardised features, a softmax over the
// candidates. The weights come from our training tool (the shipped set is
// generated code); its scores over all 13 strokes also give the coarse kind
// and tell when a sound is none of the candidates.
class StrokeClassifier {
public:
    static constexpr int kInputs = StrokeFeatures::kCount;

    // A trained set: per feature a mean and scale, per stroke a bias and one weight per feature.
    struct Weights {
        std::array<double, kInputs> mean{};
        std::array<double, kInputs> scale{};
        std::array<std::array<double, kInputs + 1>, StrokeSet::kCount> stroke{};  // [0] the bias
    };
    struct Choice {
        int stroke = -1;  // an index into StrokeSet, -1: none of the candidates
        StrokeSet::Kind kind = StrokeSet::Kind::Open;
        double confidence = 0;  // the chosen stroke's share among the candidates
    };

    // A classifier with the given weights.
    explicit StrokeClassifier(const Weights& weights) : weights_(weights) {}
    // The classifier with the weights our tool trained from the app's strokes (in the generated stroke_weights.cpp).
    static const StrokeClassifier& shipped();
    // Each stroke's score (a logit) for the features.
    std::array<double, StrokeSet::kCount> scores(const StrokeFeatures::Values& features) const;
    // The best of candidates (empty: all 13), or none when the sound is far more like a stroke outside them.
    Choice choose(const StrokeFeatures::Values& features, std::span<const int> candidates) const;

private:
    Weights weights_;
};
