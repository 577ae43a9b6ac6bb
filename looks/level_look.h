#pragma once

#include "draw/draw_list.h"
#include "game/catch_level.h"

// The drawn feedback of a running level, read from its state and its
// record of catches and misses (it changes neither): a marker under the
// lanes where the pointer is, so the learner can be in place before the
// first note; a burst at the catcher on every catch while it plays and a
// pulse along the miss line on every miss (the losing one too), each
// fading out; a meter of the score toward
// the goal that greys out once the goal can no longer be reached; and a
// sign over the lanes once the song has ended with neither a win nor a
// loss. It writes no text: the score is the level's own.
class LevelLook {
public:
    // How long a catch's burst and a miss's pulse show, in ms.
    static constexpr double kBurstMs = 320, kPulseMs = 420;
    // The meter's track, above the win and lose pictures' rectangle.
    static constexpr Rect kMeter{232, 12, 376, 14};
    // The picture shown over the lanes at the end of a song with neither a win nor a loss.
    static constexpr const char* kEndPicture = "level_end";
    // The meter's pictures: its trough (in reach, out of reach), its ticks, its flag (in reach, out of reach).
    static constexpr const char* kMeterTrack = "meter_track";
    static constexpr const char* kMeterTrackOut = "meter_track_out";
    static constexpr const char* kMeterTicks = "meter_ticks";
    static constexpr const char* kMeterFlag = "meter_flag";
    static constexpr const char* kMeterFlagOut = "meter_flag_out";

    // Adds what lies under the level's own pictures (the pointer's marker).
    static void addUnder(DrawList& list, const CatchLevel& level, double nowMs, double pointerX);
    // Adds what lies over them (burst, pulse, meter, end sign).
    static void addOver(DrawList& list, const CatchLevel& level, double nowMs);
    // Whether the level's goal can still be reached with the notes left.
    static bool goalReachable(const CatchLevel& level);
    // How far the score has come toward the goal, 0..1.
    static double progress(const CatchLevel& level);
    // How far a feedback moment has faded at a time: 0 fresh .. 1 gone (none, or not yet: 1).
    static double age(const std::optional<CatchLevel::Moment>& m, double nowMs, double lastsMs);
};
