#pragma once

#include <array>
#include <span>

#include "audio/listen/stroke_features.h"
#include "audio/listen/stroke_set.h"

// Chooses which of a set of candidate strokes a heard onset was: a linear
// score per stroke over the standardised features, a softmax over the
// candidates. The weights come from our training tool (the shipped set is
// generated code); its scores over all 13 strokes also give the coarse kind
// and tell when a sound is none of the candidates. One more score is for
// sounds that are no stroke at all (a voice, chatter in the room): trained
// on speech, it lets the listener pass over onsets that are not drums.
class StrokeClassifier {
public:
    static constexpr int kInputs = StrokeFeatures::kCount;
    // The scores' index of "no stroke at all", after the 13 strokes.
    static constexpr int kNotAStroke = StrokeSet::kCount;
    static constexpr int kClasses = StrokeSet::kCount + 1;

    // A trained set: per feature a mean and scale, per class (the strokes, then no stroke) a bias and one
    // weight per feature.
    struct Weights {
        std::array<double, kInputs> mean{};
        std::array<double, kInputs> scale{};
        std::array<std::array<double, kInputs + 1>, kClasses> stroke{};  // [0] the bias
    };
    struct Choice {
        int stroke = -1;  // an index into StrokeSet, -1: none of the candidates
        StrokeSet::Kind kind = StrokeSet::Kind::Open;
        double confidence = 0;    // the chosen stroke's share among the candidates
        bool notAStroke = false;  // the sound is far likelier no stroke at all than any of the 13
    };

    // A classifier with the given weights.
    explicit StrokeClassifier(const Weights& weights) : weights_(weights) {}
    // The classifier with the weights our tool trained from the app's strokes (in the generated stroke_weights.cpp).
    static const StrokeClassifier& shipped();
    // Each class's score (a logit) for the features: the 13 strokes, then no stroke.
    std::array<double, kClasses> scores(const StrokeFeatures::Values& features) const;
    // The best of candidates (empty: all 13), or none when the sound is far more like a stroke outside them.
    Choice choose(const StrokeFeatures::Values& features, std::span<const int> candidates) const;

private:
    Weights weights_;
};
