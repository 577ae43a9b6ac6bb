#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "audio/listen/onset_detector.h"
#include "audio/listen/stroke_classifier.h"
#include "audio/listen/stroke_set.h"

// What the app hears from the learner: the microphone's blocks go in as
// they arrive (with what the app itself played over the same frames, when
// known), and out come strokes, each with where it started, when it was
// decided and which of the lesson's instrument's strokes it was. One
// detector and one classifier; the same code runs on the desktop's capture
// thread, in the browser's audio worklet and in the test tools.
//
// Most strokes are decided from their first 20 ms. A tamborin roll struck
// while the one before still sounds is not told from that roll's shakes by
// its start, only by its own shakes going on after it: such a stroke is
// reported once they are heard, dated back to its first shake, and the
// strokes after it wait for it, so that all come out in time order.
//
// It also watches the input's level, so that the learner can be told the
// microphone is too quiet, clipped or noisy instead of being judged on it.
class Listener {
public:
    struct Heard {
        double time = 0;       // the stroke's start, seconds from the first frame fed
        double decidedAt = 0;  // when it was reported, seconds from the first frame fed
        int stroke = -1;       // a StrokeSet index, -1: none of the candidates
        StrokeSet::Kind kind = StrokeSet::Kind::Open;
        StrokeFeatures::Values features{};  // what the classifier read
    };
    enum class Hint { None, TooQuiet, Clipped, Noisy };

    // A listener at sampleRate choosing among candidates (StrokeSet indices; empty: all 13).
    Listener(double sampleRate, std::span<const int> candidates,
        const StrokeClassifier& classifier = StrokeClassifier::shipped());
    // Feeds the next frames of the microphone and, if known, of what the app played over them.
    void process(std::span<const float> input, std::span<const float> reference = {});
    // The strokes decided since the last call, in time order.
    std::vector<Heard> take();
    // What is wrong with the input over the last seconds, if anything.
    Hint hint() const;
    // The detector, for its figures (echo delay, noise floor).
    const OnsetDetector& detector() const { return detector_; }

private:
    // A stroke classified and waiting to be reported.
    struct Held {
        OnsetDetector::Onset onset;
        StrokeClassifier::Choice choice;
        StrokeFeatures::Values features{};
        double energy = 0;
        bool valid = false;
    };
    void decide();
    // The level watch's 20 ms pieces: the quietest of the last seconds tell the steady level under the strokes.
    void watchPieces(std::span<const float> input);
    void report(std::int64_t frame, std::int64_t decidedAt, const StrokeClassifier::Choice& choice,
        const StrokeFeatures::Values& features);
    // The ring's shake period in frames from its found shakes (0 while unknown).
    double ringPeriod() const;
    // The first shake of a roll whose shake at frame `from` was heard, walking back by its period over the flux's
    // lesser peaks while they fall outside the ring before it.
    std::int64_t firstShake(std::int64_t from, double period, int steps) const;
    // A soft roll struck as the ring ended, heard only by its shakes going on after the ring's end.
    void followRing();

    OnsetDetector detector_;
    std::vector<int> candidates_;
    const StrokeClassifier& classifier_;
    std::size_t segment_, lead_;
    std::deque<OnsetDetector::Onset> pending_;
    std::vector<Heard> heard_;
    std::vector<float> scratch_;
    // The jingles' ring: where the last jingle stroke began, how strong its onset was, the loudest of its
    // sounds so far, and the last onset heard.
    std::int64_t ringStart_ = -1000000000, lastOnset_ = -1000000000;
    double ringStrength_ = 0, ringEnergy_ = 0;
    bool ringMasked_ = false;               // the ring began while the one before still sounded
    std::vector<std::int64_t> ringShakes_;  // the ring's shakes found after its start
    double ringPeriod_ = 0;                 // the ring's shake period in frames, once known
    double ringGuess_ = 0;                  // a dated ring's period as its dating found it (0: not dated)
    bool ringFollowed_ = false;             // the ring's end has been looked past
    std::int64_t lastFollowed_ = -1;        // the last of the flux's peaks looked at past the ring's end
    std::int64_t lastReported_ = -1000000000;
    Held held_;
    int ser_ = -1;  // the rolled stroke among the candidates, if it is one
    // Level watch: the share of clipped frames and the mean energy over the last seconds.
    double energy_ = 0, clipped_ = 0;
    std::int64_t watched_ = 0;
    // The steady level: the mean energy of each 20 ms piece over the last seconds, and the level all but the quietest
    // tenth of them reach.
    std::deque<double> pieces_;
    std::vector<double> sorted_;
    double pieceEnergy_ = 0, steady_ = 0;
    std::size_t pieceFrames_ = 0;
};
