#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "audio/listen/lesson_passes.h"
#include "audio/listen/listener.h"
#include "audio/listen/timing_judge.h"

// A lesson played along with: the microphone's blocks go in stamped with
// the lesson's time at their first frame (the player's position), the
// heard strokes are kept on the lesson's clock, and every pass of the
// pattern is judged once the lesson has left it behind by more than the
// judge's reach and the sound over that has been heard (or, should it not
// come, a second later). Going back in the lesson (a seek) forgets the passes and
// strokes after the point it went back to, so that a pass played again is
// judged again. Nothing is kept beyond the lesson.
//
// A player's position is stale by up to a frame or two when it is read (it
// moves when the player updates, once a display frame or a video frame), so
// the stamps are not taken as they come: while the lesson plays on, the
// lesson's time follows the microphone's own frame count from the least
// stale stamp of the last half second; a stamp that falls behind that by
// more than any staleness (a pause, a seek back) or jumps ahead (a seek)
// starts the count anew from itself. Stamps already on the microphone's
// count (a PlayAlongSession's) go through as they are.
class PlayAlong {
public:
    struct Judged {
        LessonPasses::Pass pass;
        TimingJudge::Pass result;
    };

    // Judges passes; hears at rate among candidates; latency: the known delay of the microphone, if known.
    PlayAlong(std::vector<LessonPasses::Pass> passes, std::span<const int> candidates, double rate,
        std::optional<double> latency);
    // Feeds frames heard while the lesson stood at lessonTimeS (or a little before) at their first frame, with what
    // was played over them.
    void hear(std::span<const float> input, double lessonTimeS, std::span<const float> reference = {});
    // Judges every pass that lessonTimeS and the sound heard have left behind; a time before the last forgets what
    // came after it.
    void update(double lessonTimeS);
    // The passes judged so far, in the lesson's order.
    const std::vector<Judged>& judged() const { return judged_; }
    // The strokes heard so far, on the lesson's clock.
    const std::vector<TimingJudge::Onset>& heard() const { return heard_; }
    // The listener, for its hint.
    const Listener& listener() const { return listener_; }

private:
    struct Block {
        std::int64_t frame;
        double lessonTimeS;
    };
    struct Stamp {
        std::int64_t frame;
        double lead;  // the stamp's lesson time less the microphone's time
    };
    // The lesson's time at the microphone's frame count now, from the stamp given for it.
    double lessonTimeAt(double stampS);

    std::vector<LessonPasses::Pass> passes_;
    Listener listener_;
    std::optional<double> latency_;
    double rate_;
    std::deque<Block> blocks_;
    std::deque<Stamp> stamps_;  // the last half second's stamps, for the least stale
    std::int64_t frames_ = 0;
    std::vector<TimingJudge::Onset> heard_;
    std::vector<Judged> judged_;
    std::vector<bool> done_;
    double lastTimeS_ = -1e9;
    double heardUntil_ = -1e9;  // the lesson's time of the frame after the last heard
};
