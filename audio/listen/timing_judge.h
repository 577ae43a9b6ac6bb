#pragma once

#include <optional>
#include <span>
#include <vector>

// Judges one pass of a lesson's pattern: which heard stroke answers which
// expected note (one to one, in order), how early or late each was, which
// notes were missed, and the pass's summary. The delay between what the
// app plays and what its microphone hears is either known (measured on
// the app's own echo) or found here, up to 300 ms, as the constant offset
// that lines the most strokes up with the notes; the learner's drifting
// tempo within the pass is fitted as a straight line, so that a learner who
// slows down is still matched note for note.
class TimingJudge {
public:
    struct Note {
        double time = 0;  // expected, seconds on the lesson's clock
        int stroke = -1;  // the StrokeSet index the lesson plays, -1: any
    };
    struct Onset {
        double time = 0;  // heard, seconds on the same clock
        int stroke = -1;  // what the classifier chose, -1: none
    };
    struct Mark {
        double expected = 0;
        bool missed = true;
        double offset = 0;  // seconds, positive when late; 0 when missed
        int heardStroke = -1;
        bool rightStroke = false;
    };
    struct Summary {
        int notes = 0, onTime = 0, missed = 0, wrongStroke = 0;
        double meanOffset = 0;  // seconds over the matched notes, positive when late
        double spread = 0;      // standard deviation of the matched notes' offsets, seconds
        double latency = 0;     // the delay taken off every onset, seconds
        double drift = 0;       // the fitted change of offset per second of the pass
    };
    struct Pass {
        std::vector<Mark> marks;  // one per note, in the notes' order
        Summary summary;
    };

    static constexpr double kLongestDelay = 0.300;
    static constexpr double kOnTime = 0.040;
    // How far from the fitted line a stroke may be and still answer a note.
    static constexpr double kTolerance = 0.090;

    // Judges notes (in time order) against onsets (in time order); latency known or, when absent, found.
    static Pass judge(std::span<const Note> notes, std::span<const Onset> onsets, std::optional<double> latency = {});
};
