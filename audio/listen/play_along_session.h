#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/listen/capture_clock.h"
#include "audio/listen/lesson_passes.h"
#include "audio/listen/lesson_reference.h"
#include "audio/listen/play_along.h"
#include "platform/microphone.h"

// One lesson played along with through the learner's microphone: started
// on the learner's request (only then is the microphone opened, and with it
// the platform's prompt), it reads what the microphone captured on every
// display frame and hands it to a PlayAlong on the lesson's clock, each
// block stamped with the lesson's time when its first frame was captured,
// by the microphone's own frame count from an anchor (a CaptureClock: the
// player's position less what was captured after it and less how long ago
// the microphone says its newest frame was heard), anchored anew when
// frames were lost or the lesson stood, jumped or changed speed. The delay of the
// microphone and the speaker is given where it is known, else the judge
// finds it (and with it the learner's steady lean). A microphone that
// cannot be had leaves it off with the reason, in a few words; one whose
// platform still asks the learner keeps it waiting, reading nothing, until
// the answer (a refusal then leaves it off with the reason); stopping lets the device go and forgets every pass, so a
// new start begins afresh.
//
// Given the lesson's own sound (a LessonReference), each block goes in with
// what the lesson played over it, so that the lesson's strokes coming back
// through the room are not taken for the learner's. The reference runs on
// the microphone's frame count from the first stamp, started afresh only by
// a stamp more than 80 ms off it (a seek, a pause), and 50 ms ahead of the
// stamps: a player's position is stale by up to a frame or two, and the
// echo must come after what it echoes. Frames the lesson does not play as
// made (paused, muted, at another speed) go in without it.
class PlayAlongSession {
public:
    // A session over mic, which it opens and closes but does not own.
    explicit PlayAlongSession(Microphone& mic);
    // Opens the microphone and judges passes among candidates from now on (latency: the delay, if known; reference:
    // the lesson's sound, not owned, if known); false (and unavailable()) if it cannot.
    bool start(std::vector<LessonPasses::Pass> passes, std::span<const int> candidates,
        std::optional<double> latency = std::nullopt, const LessonReference* reference = nullptr);
    // One display frame with the lesson standing at positionS (asMade: playing its sound at speed 1, unmuted): what
    // was captured since the last goes in.
    void frame(double positionS, bool asMade = true);
    // Closes the microphone and forgets the passes.
    void stop();
    // Whether the microphone is open and heard (or still waits on the learner's answer).
    bool on() const { return along_ != nullptr; }
    // Whether the microphone still waits on the learner's answer.
    bool waiting() const { return along_ && mic_.pending(); }
    // Why the last start failed, in a few words ("" after one that worked).
    const std::string& unavailable() const { return unavailable_; }
    // The passes judged and the strokes heard while on (nullptr while off).
    const PlayAlong* playAlong() const { return along_.get(); }

private:
    Microphone& mic_;
    std::unique_ptr<PlayAlong> along_;
    std::string unavailable_;
    CaptureClock clock_{Microphone::kRate};
    std::size_t dropped_ = 0;  // the microphone's count of frames lost, when last read
    const LessonReference* reference_ = nullptr;
    std::optional<double> referenceAt_;  // the lesson's time of the reference's next frame, once anchored
    std::vector<float> captured_, played_;
    std::vector<float> chunk_;  // one read's frames, kept between display frames
};
