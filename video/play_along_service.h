#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Listening to the learner's drum while a lesson plays, as the lesson's
// player sees it: started on the learner's request (only then is the
// microphone asked for), fed the lesson's position every display frame,
// and read back as the passes of the lesson's pattern judged so far, the
// state of the microphone and a hint about what it hears. Stopping lets the
// microphone go and forgets everything: every start begins afresh.
class PlayAlongService {
public:
    enum class State { Off, Waiting, On, Unavailable };
    enum class Hint { None, TooQuiet, Clipped, Noisy };
    // One note of a pass as the learner played it.
    struct Mark {
        double expectedS = 0;  // the note's place in the lesson
        bool missed = true;
        double offsetMs = 0;  // positive when late; 0 when missed
        bool rightStroke = false;
        bool operator==(const Mark&) const = default;
    };
    // One pass of the pattern, judged once the lesson left it behind.
    struct Pass {
        double startS = 0, endS = 0;
        int notes = 0, onTime = 0, missed = 0, wrongStroke = 0;
        double meanOffsetMs = 0, spreadMs = 0;
        Hint heardWith = Hint::None;  // what the input was like during the pass (marks mean little under a hint)
        std::vector<Mark> marks;
        bool operator==(const Pass&) const = default;
    };

    virtual ~PlayAlongService() = default;
    // Starts listening along a lesson (its instrument, its notes file's text; none: it has no notes).
    virtual void start(std::string_view instrument, std::optional<std::string_view> notes) = 0;
    // One display frame with the lesson standing at positionS (asMade: its sound playing as it was made, at speed 1,
    // neither paused nor muted).
    virtual void frame(double positionS, bool asMade) = 0;
    // Stops listening: the microphone goes and every pass is forgotten (an unavailable state clears too).
    virtual void stop() = 0;
    // Off, waiting on the learner's answer to the platform's prompt, on, or unavailable.
    virtual State state() const = 0;
    // Why it is unavailable, in a few words ("" otherwise).
    virtual const std::string& unavailable() const = 0;
    // What the microphone hears now, when it is on.
    virtual Hint hint() const = 0;
    // The passes judged since the start, in the lesson's order.
    virtual const std::vector<Pass>& passes() const = 0;
    // A count that goes up whenever any of the above changes.
    virtual long serial() const = 0;
};
